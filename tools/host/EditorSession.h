#pragma once

#include "HostOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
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
    /** Once the screen has settled (captureSettled), what the editor's area shows, into the file. */
    bool takePicture (Window& window, const juce::File& file, std::ostream& out);

    /** What the screen shows over the area once it has stopped changing: captures a short
        interval apart until several in a row match (a caret's blink aside), or until a time-out,
        when the last capture is returned. Runs the message loop while it waits. */
    std::optional<juce::Image> captureSettled (Window& window, juce::Rectangle<int> area);
    void perform (Window& window, const HostOptions::EditorAction& action, Audio& audio);
    juce::Rectangle<int> editorArea (Window& window) const;

    juce::AudioPluginInstance& instance;
    const HostOptions& options;
    X11Desktop& desktop;
    int openings = 0;
};
