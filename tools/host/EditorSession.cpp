#include "EditorSession.h"

#include "HostPlayHead.h"
#include "MessageLoop.h"
#include "TestSignal.h"
#include "WaveformPicture.h"
#include "X11Desktop.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

//==============================================================================================
/** The host's window around the editor. The editor keeps the size it asks for, whatever the
    window manager makes of the window (some make every window fill the screen). */
class EditorSession::Window : public juce::Component
{
public:
    explicit Window (juce::AudioProcessorEditor* e) : editor (e)
    {
        setName ("quivet-host editor");
        setOpaque (true);
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
        setTopLeftPosition (40, 40);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
        toFront (true);
    }

    ~Window() override
    {
        // The editor goes first, while its window still exists, as a host closes it.
        editor.reset();
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get())
            setSize (child->getWidth(), child->getHeight());
    }

    juce::AudioProcessorEditor& getEditor() const { return *editor; }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

//==============================================================================================
/** The instance prepared as a host prepares it before showing its editor, and, when started,
    blocks of a looping signal through it at real-time pace on a thread of its own. */
class EditorSession::Audio
{
public:
    Audio (juce::AudioPluginInstance& i, const HostOptions& o) : instance (i), options (o), playHead (o)
    {
        instance.setPlayHead (&playHead);
        instance.setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
        instance.prepareToPlay (options.sampleRate, options.blockSize);
    }

    ~Audio()
    {
        stop();
        instance.releaseResources();
        instance.setPlayHead (nullptr);
    }

    void start()
    {
        juce::String error;
        input.setSize (juce::jmax (1, instance.getTotalNumInputChannels()), 1);
        if (! TestSignal::make ("demo", options.sampleRate, 2.0, 0.5f, input, error))
            input.clear();
        thread = std::thread ([this] { run(); });
    }

    void stop()
    {
        if (! thread.joinable())
            return;
        stopRequested = true;
        thread.join();
    }

    int getBlocks() const { return blocks.load(); }
    int getNonFiniteBlocks() const { return nonFiniteBlocks.load(); }

private:
    void run()
    {
        const int numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels(), 1);
        juce::AudioBuffer<float> block (numChannels, options.blockSize);
        juce::MidiBuffer midi;
        const auto started = std::chrono::steady_clock::now();
        juce::int64 done = 0;
        int position = 0;

        while (! stopRequested.load())
        {
            block.clear();
            for (int c = 0; c < instance.getTotalNumInputChannels(); ++c)
                for (int i = 0; i < options.blockSize; ++i)
                    block.setSample (c, i, input.getSample (c % input.getNumChannels(), (position + i) % input.getNumSamples()));
            position = (position + options.blockSize) % input.getNumSamples();

            midi.clear();
            playHead.setSamplePosition (done);
            instance.processBlock (block, midi);

            bool finite = true;
            for (int c = 0; c < instance.getTotalNumOutputChannels() && finite; ++c)
                for (int i = 0; i < options.blockSize && finite; ++i)
                    finite = std::isfinite (block.getSample (c, i));
            if (! finite)
                ++nonFiniteBlocks;
            ++blocks;

            done += options.blockSize;
            std::this_thread::sleep_until (started + std::chrono::microseconds ((juce::int64) ((double) done * 1.0e6 / options.sampleRate)));
        }
    }

    juce::AudioPluginInstance& instance;
    const HostOptions& options;
    HostPlayHead playHead;
    juce::AudioBuffer<float> input;
    std::thread thread;
    std::atomic<bool> stopRequested { false };
    std::atomic<int> blocks { 0 }, nonFiniteBlocks { 0 };
};

//==============================================================================================
EditorSession::EditorSession (juce::AudioPluginInstance& i, const HostOptions& o, X11Desktop& d)
    : instance (i), options (o), desktop (d)
{
}

EditorSession::~EditorSession() = default;

std::unique_ptr<EditorSession::Window> EditorSession::open (std::ostream& out)
{
    auto* editor = instance.createEditorIfNeeded();
    if (editor == nullptr)
    {
        std::cerr << "error: the plug-in made no editor" << std::endl;
        return nullptr;
    }

    auto window = std::make_unique<Window> (editor);
    ++openings;
    runMessageLoop (options.editorOpenMs); // shown, laid out and painted
    out << "editor " << openings << ": " << editor->getWidth() << " x " << editor->getHeight() << "\n";
    return window;
}

void EditorSession::perform (Window& window, const HostOptions::EditorAction& action)
{
    if (action.kind == HostOptions::EditorAction::Kind::wait)
    {
        runMessageLoop (action.holdMs);
        return;
    }

    const auto inWindow = window.getLocalPoint (&window.getEditor(), action.position);
    if (! desktop.click (window, inWindow, action.button, action.holdMs))
        std::cerr << "warning: could not press at " << action.position.x << "," << action.position.y << std::endl;
    runMessageLoop (200); // what the press opened is shown
}

bool EditorSession::takePicture (Window& window, const juce::File& file, std::ostream& out)
{
    const auto area = window.getLocalArea (&window.getEditor(), window.getEditor().getLocalBounds());
    const auto picture = desktop.capture (window, area);
    if (! picture.has_value() || ! WaveformPicture::writePng (*picture, file))
    {
        std::cerr << "error: cannot write " << file.getFullPathName() << std::endl;
        return false;
    }
    out << "wrote: " << file.getFullPathName() << "\n";
    return true;
}

bool EditorSession::run (std::ostream& out)
{
    Audio audio (instance, options);
    if (options.editorAudio)
        audio.start();

    bool ok = true;
    for (int cycle = 1; cycle <= options.editorCycles && ok; ++cycle)
    {
        auto window = open (out);
        if (window == nullptr)
        {
            ok = false;
            break;
        }

        if (cycle == 1)
        {
            for (const auto& action : options.editorActions)
                perform (*window, action);
            if (options.screenshot != juce::File())
                ok = takePicture (*window, options.screenshot, out);
        }

        window.reset(); // closed with whatever the input left open
        runMessageLoop (50);
    }

    audio.stop();
    if (options.editorAudio)
        out << "audio blocks: " << audio.getBlocks() << " nonfinite blocks: " << audio.getNonFiniteBlocks() << "\n";
    return ok && audio.getNonFiniteBlocks() == 0;
}

bool EditorSession::openTakePictureAndClose (const juce::File& file, std::ostream& out)
{
    Audio prepared (instance, options);
    auto window = open (out);
    if (window == nullptr)
        return false;
    const auto ok = takePicture (*window, file, out);
    window.reset();
    runMessageLoop (50);
    return ok;
}
