#pragma once

#include "HostOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>

class X11Desktop;

/** The editor of a hosted instance, as a host shows it: in a window of the host's, opened and
    closed again and again, while the audio runs on a thread of its own (when asked), with the
    user's presses made on the display and pictures read back from it.

    The calling thread is the host's message thread; it keeps the message loop running whenever
    it waits, since the plug-in's own message handling runs there while its editor is open. */
class EditorSession
{
public:
    EditorSession (juce::AudioPluginInstance& instance, const HostOptions& options, X11Desktop& desktop);
    ~EditorSession();

    /** Opens and closes the editor options.editorCycles times; the first time, the input of the
        options is made and the picture taken before closing. False when the plug-in made no
        editor or a picture could not be written. */
    bool run (std::ostream& out);

    /** Opens the editor once, takes a picture into the file and closes it. */
    bool openTakePictureAndClose (const juce::File& file, std::ostream& out);

private:
    class Window;
    class Audio;

    std::unique_ptr<Window> open (std::ostream& out);
    bool takePicture (Window& window, const juce::File& file, std::ostream& out);
    void perform (Window& window, const HostOptions::EditorAction& action);

    juce::AudioPluginInstance& instance;
    const HostOptions& options;
    X11Desktop& desktop;
    int openings = 0;
};
