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

namespace
{
/** A blinking caret's worth of pixels: what may change on a screen that has settled. */
constexpr int caretPixels = 64;

/** Pixels whose channels differ by more than a rounding step. */
int countDifferingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > 2 || std::abs (p.getGreen() - q.getGreen()) > 2
                || std::abs (p.getBlue() - q.getBlue()) > 2)
                ++count;
        }
    }
    return count;
}
} // namespace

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

    /** The blocks stop coming until resume, as when a host's transport stops; the thread stays. */
    void pause() { paused = true; }
    void resume() { paused = false; }

    int getBlocks() const { return blocks.load(); }
    int getNonFiniteBlocks() const { return nonFiniteBlocks.load(); }

private:
    void run()
    {
        const int numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels(), 1);
        juce::AudioBuffer<float> block (numChannels, options.blockSize);
        juce::MidiBuffer midi;
        juce::int64 done = 0;
        int position = 0;

        auto paceFrom = std::chrono::steady_clock::now();
        juce::int64 pacedSince = 0;

        while (! stopRequested.load())
        {
            if (paused.load())
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
                // On again at real-time pace from then, not in a burst to catch up.
                paceFrom = std::chrono::steady_clock::now();
                pacedSince = done;
                continue;
            }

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
            std::this_thread::sleep_until (paceFrom + std::chrono::microseconds ((juce::int64) ((double) (done - pacedSince) * 1.0e6 / options.sampleRate)));
        }
    }

    juce::AudioPluginInstance& instance;
    const HostOptions& options;
    HostPlayHead playHead;
    juce::AudioBuffer<float> input;
    std::thread thread;
    std::atomic<bool> stopRequested { false }, paused { false };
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

void EditorSession::perform (Window& window, const HostOptions::EditorAction& action, Audio& audio)
{
    if (action.kind == HostOptions::EditorAction::Kind::wait)
    {
        runMessageLoop (action.holdMs);
        return;
    }

    const auto inWindow = window.getLocalPoint (&window.getEditor(), action.position);
    bool pressed = false;
    if (action.holdUntilChanged)
    {
        // A long press is held, as a user holds it, until what it opens shows: the time the
        // plug-in counts starts when its busy message thread gets to the press, which may be well
        // after the pointer went down. The points' handles follow the sound, so the audio pauses
        // meanwhile and any change on screen is the press's.
        audio.pause();
        const auto area = editorArea (window);
        const auto before = captureSettled (window, area);
        pressed = desktop.click (window, inWindow, action.button, action.holdMs, [&]
        {
            const auto now = desktop.capture (window, area);
            return ! before.has_value() || ! now.has_value() || countDifferingPixels (*before, *now) > caretPixels;
        });
        audio.resume();
    }
    else
    {
        pressed = desktop.click (window, inWindow, action.button, action.holdMs);
    }

    if (! pressed)
        std::cerr << "warning: could not press at " << action.position.x << "," << action.position.y << std::endl;
    runMessageLoop (200); // what the press opened is shown
}

juce::Rectangle<int> EditorSession::editorArea (Window& window) const
{
    return window.getLocalArea (&window.getEditor(), window.getEditor().getLocalBounds());
}

std::optional<juce::Image> EditorSession::captureSettled (Window& window, juce::Rectangle<int> area)
{
    // What a press opened may still be on its way to the screen (a popup laid out but not yet
    // painted, its shadow drawn before its content): on a loaded machine or in a sanitizer
    // build that takes far longer than usual. A blinking caret is all that may still change.
    constexpr int intervalMs = 150;
    constexpr int quietCaptures = 3;
    constexpr int timeoutMs = 15000;

    auto last = desktop.capture (window, area);
    int quiet = 0;
    for (int waited = 0; last.has_value() && quiet < quietCaptures && waited < timeoutMs; waited += intervalMs)
    {
        runMessageLoop (intervalMs);
        auto next = desktop.capture (window, area);
        if (! next.has_value())
            break;
        quiet = countDifferingPixels (*last, *next) <= caretPixels ? quiet + 1 : 0;
        last = std::move (next);
    }
    return last;
}

bool EditorSession::takePicture (Window& window, const juce::File& file, std::ostream& out)
{
    const auto picture = captureSettled (window, editorArea (window));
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
                perform (*window, action, audio);

            // The picture is taken once the screen has settled: with the audio paused, since
            // the points' handles follow the sound. The editor then closes while it runs again.
            if (options.screenshot != juce::File())
            {
                audio.pause();
                ok = takePicture (*window, options.screenshot, out);
                audio.resume();
            }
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
