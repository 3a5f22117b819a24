#pragma once

#include "HostComponentHandler.h"
#include "MainParameter.h"
#include "PluginChannelConfiguration.h"
#include "PluginContext.h"
#include "PluginStateManager.h"
#include "SettingsValues.h"

#include "source/dsp/DelayLineList.h"

#include "common/juce/LevelMeter.h"
#include "common/juce/StartupOptions.h"

#include "PluginState_generated.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

/** The plug-in's processor: one per instance, its own shared context. It owns the delay-point
    list, the channel configuration, the settings values, the output level meter, the start-up
    options and the fourteen global parameters.

    Threads (on Linux the host calls from its own threads while JUCE's message thread runs
    apart; elsewhere the host's UI thread is the message thread):
    - the host's audio thread runs processBlock / processBlockBypassed under the audio lock;
    - the host's set-up thread runs prepareToPlay, also under the audio lock, so that it never
      overlaps a re-preparation the message thread makes after a layout change;
    - the message thread runs the timer, the parameters' change callbacks (notifications only:
      the audio path takes the parameters' values itself at the start of every block) and the
      latency reports between preparations;
    - the host's state thread (often not the message thread) runs getStateInformation,
      setStateInformation and program changes through the state manager, which waits for
      nothing (see PluginStateManager).

    One owner per value, one direction of copying: the own tempo and host sync live in the
    context, and the audio thread reads them there; the host's tempo and time signature are the
    audio thread's, and the timer only copies them into the context for the views; the layouts
    live in the channel configuration; the latency the host is told is worked out from the engine
    whenever it is reported, so a report that waited in a queue cannot bring back an old figure.

    The constructor puts the default state in place itself and schedules nothing that calls
    back into the processor, so a restore or a save may follow at once from any thread.

    Locks, always taken in this order: the state manager's lock, the audio lock, the latency lock,
    the delay-point list's own lock; the context's, the channel configuration's, the list's and
    the host handler's small locks are taken last and alone (the handler's is let go before the
    host is called, since the host may call back in).
*/
class MainPluginProcessor : public juce::AudioProcessor,
                            public juce::VST3ClientExtensions,
                            public PluginContext,
                            public juce::Timer
{
public:
    /** A global parameter as the processor creates it, in creation order. */
    struct ParameterDefinition
    {
        flat::ParameterType type;
        float defaultValue; ///< in the parameter's own units
        bool inverted;
    };

    /** The thirteen offset and switch parameters, then dry/wet. */
    static const std::array<ParameterDefinition, 14>& getParameterDefinitions();

    /** A parameter's default in its own units (0 for a kind that is none of them). */
    static float getParameterDefault (flat::ParameterType type);

    /** Samples: the dry path's longest compensation, twice the pitch shifter's 0.1 s latency. */
    static constexpr double maximumLatencyCompensationMs = 200.0;
    static constexpr int timerIntervalMs = 250;
    static constexpr float defaultDryWet = 50.0f;

    MainPluginProcessor();
    ~MainPluginProcessor() override;

    //==========================================================================================
    const juce::String getName() const override;

    /** Host's set-up thread, while no block is processed. Takes the audio lock; the latency the
        engine has for the new rate is in force (getLatencySamples) when it returns, and a VST3
        host that holds another figure has been told of it (see setIComponentHandler). */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;

    /** Stops the timer; the buffers stay until the next preparation. */
    void releaseResources() override;

    /** Audio thread. Holds the audio lock for the whole block; allocates nothing. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    /** Every point forgets its audio. Audio thread or set-up thread. */
    void reset() override;

    /** A new editor, owned by the caller. Defined with the editor, so that the processor's own
        code includes nothing of it. Message thread. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    /** Program 0 puts the default state in place, at once. Any thread. */
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** Through the state manager: any thread, waiting for nothing. */
    void getStateInformation (juce::MemoryBlock& destination) override;
    /** Through the state manager: once this returns, the next block renders the restored state
        and the next save writes it. Any thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    //==========================================================================================
    // VST3ClientExtensions
    /** The host's component handler, as the VST3 wrapper hands it over (null: none). A preparation
        off the message thread that changes the latency tells the host through it at once. */
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    //==========================================================================================
    // PluginContext
    DelayLineList& getDelayLineList() override;
    const juce::Array<juce::AudioProcessorParameter*>& getParameters() const override;
    SettingsValues& getSettingsValues() override;
    /** Made on first use, on the message thread (the editor's): JUCE's command manager joins
        the desktop's focus listeners, which only the message thread may touch, and a host builds
        the processor on a thread of its own. */
    juce::ApplicationCommandManager& getCommandManager() override;
    /** Forwarded to the open editor when it takes size requests; nothing without one.
        Message thread. */
    void scheduleSizeUpdate() override;
    void scheduleSizeLimitsUpdate() override;
    LevelMeter& getLevelMeter() override;
    StartupOptions& getStartupOptions() override;
    PluginChannelConfiguration& getPluginChannelConfiguration() override;

    //==========================================================================================
    /** Every 250 ms while prepared: with host sync on, the host's tempo and time signature as the
        audio thread last read them, into the context (for the views); with it off, 4/4. The own
        tempo and host sync are never written from here: the context owns them. */
    void timerCallback() override;

    //==========================================================================================
    /** Four points at 0.25, 0.5, 0.75 and 1 bar, snap to grid on, every parameter at its
        default (dry/wet 50). Any thread. */
    void resetToDefaultState();

    /** Tells the host a new latency (unless it is the current one) and logs it. Any thread; one
        report at a time. */
    void updateLatency (int samples);

    /** Tells the host the engine's latency as it is now (updateLatency). Any thread. */
    void reportEngineLatency();

    /** Prepares again with the stored rate and block size, under the audio lock (the running
        layout changed). */
    void reprepare();

    /** The layout rules with the host's identity given (isBusesLayoutSupported asks JUCE). */
    static bool isLayoutSupported (const BusesLayout& layout, juce::PluginHostType::HostType hostType,
                                   const juce::String& hostApplicationPath);

    //==========================================================================================
    // Inspection (tests and tools).

    /** The last tempo and time signature the play head reported. */
    double getHostBpmAtomic() const noexcept { return hostBpm.load(); }
    juce::AudioPlayHead::TimeSignature getTimeSignatureAtomic() const noexcept { return timeSignature.load(); }
    /** The wet proportion (0..1) the next block takes: the dry/wet parameter's normalised value. */
    float getDryWetProportion() const noexcept;
    bool isPrepared() const;
    MainParameter* getDryWetParameter() const noexcept { return dryWetParameter; }

private:
    friend class PluginStateManager;

    /** The audio lock as the non-audio threads take it: a thread that already holds it (a
        re-preparation inside the channel configuration's guard, a preparation inside a
        re-preparation) goes on without taking it again. */
    class ScopedAudioLock
    {
    public:
        explicit ScopedAudioLock (MainPluginProcessor& owner);
        ~ScopedAudioLock();

        ScopedAudioLock (const ScopedAudioLock&) = delete;
        ScopedAudioLock& operator= (const ScopedAudioLock&) = delete;

    private:
        MainPluginProcessor& processor;
        bool owns = false;
    };

    /** What a block takes once, at its start: the tempo and time signature in force and the
        parameters' values. */
    struct BlockControls
    {
        double bpm;
        juce::AudioPlayHead::TimeSignature timeSignature;
        DelayLine::GlobalValues globals;
        float wetProportion;
        int latencySamples; ///< the dry path's compensation
    };

    void addParameters();
    /** Prepares the engine for the running layout at the stored sample rate and maximum block
        size. Under the audio lock. */
    void prepareForRunningLayout();
    /** Under the latency lock. */
    void updateLatencyLocked (int samples);
    /** The latency the host was last given (getLatencySamples), read under the latency lock. */
    int getReportedLatency();
    /** The end of a preparation on the host's thread: tells a VST3 host directly when the latency
        is no longer the figure it held when the preparation began. */
    void tellHostOfLatencyMovedFrom (int latencyHostHolds);
    void readPlayHead (BlockControls& controls);
    /** The parameters' values for the block; no lock, no allocation. */
    void readParameters (BlockControls& controls) const noexcept;
    bool isLayoutUsable (int numBufferChannels) const noexcept;
    /** What both block paths do first: false, with the buffer cleared, when the processor is
        not prepared or the layout is unusable; otherwise gives the running pair's channel counts,
        clears the buffer's channels from the input's count on, silences input samples that are
        not finite numbers and copies a mono input to the second channel (the front pair) of a
        wider output. */
    bool startBlock (juce::AudioBuffer<float>& buffer, int& numInputs, int& numOutputs) noexcept;
    /** The dry path's delay to the engine's latency for the block, within the line's reach. */
    void updateLatencyLineDelay (int samples) noexcept;
    void processPiece (juce::dsp::AudioBlock<float>& main, const BlockControls& controls) noexcept;
    void logOversizedBlock();

    // Members, in the order they are built.
    StartupOptions startupOptions;
    DelayLineList delayLineList { *this };
    SettingsValues settingsValues;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> latencyLine; // audio lock
    juce::dsp::DryWetMixer<float> mixer;         // audio lock
    MainParameter* dryWetParameter = nullptr;    // set by the constructor, then read by any thread
    DelayLine::GlobalParameters globalParameters {}; // the same; the points' kinds in binding order
    std::atomic<double> hostBpm { 0.0 };         // audio thread writes, timer reads
    std::atomic<juce::AudioPlayHead::TimeSignature> timeSignature { juce::AudioPlayHead::TimeSignature {} }; // audio writes, timer reads
    LevelMeter levelMeter;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager; // message thread
    std::mutex audioMutex;
    std::mutex latencyMutex;                     // one latency report at a time, from any thread
    HostComponentHandler hostComponentHandler;   // host's set-up thread sets, preparations tell
    std::atomic<std::thread::id> audioMutexOwner {}; // the non-audio thread holding audioMutex, if any
    PluginChannelConfiguration channelConfiguration;
    bool prepared = false;                       // audio lock
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };   // audio lock
    juce::AudioBuffer<float> scratch;            // audio lock

    bool oversizedBlockLogged = false;           // audio lock
    bool bypassed = false;                       // audio lock: the last block was bypassed
    std::atomic<bool> nonFiniteInput { false };  // audio thread raises, timer takes
    bool nonFiniteInputLogged = false;           // message thread

    // Cleared by the destructor while the message thread is idle, and not again when destroyed
    // (JUCE_DECLARE_WEAK_REFERENCEABLE's master would clear it a second time, racing a latency
    // report that the message thread queued meanwhile and reads after).
    juce::WeakReference<MainPluginProcessor>::Master masterReference;
    friend class juce::WeakReference<MainPluginProcessor>;

    // Last, so that it goes first: it works on every member above.
    PluginStateManager stateManager { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPluginProcessor)
};
