#pragma once

#include "DelayLine.h"
#include "InputHistory.h"

#include "common/juce/ChannelConfiguration.h"
#include "common/juce/LevelMeter.h"
#include "common/juce/MessageThreadExecutor.h"
#include "common/juce/SubscriberList.h"
#include "common/juce/Subscription.h"

#include "PluginState_generated.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class MainParameter;
class PluginContext;

/** The delay engine: owns every delay point of an instance, adds, duplicates and removes them,
    forwards the editor's edits to a point by id, runs all points for the processor and sums
    their outputs, reports the engine's latency, converts the points to and from the saved state,
    and tells its subscribers about every change.

    The points read their delays from one history of the input (InputHistory: the longest delay
    plus a block, per input channel), which each block writes once before the points render it.

    Threads and the lock:
    - the audio thread runs `process` and `reset` under the list's recursive mutex, itself taken
      inside the processor's audio lock (never the other way round);
    - `prepare` comes from the host's set-up thread or from the message thread (inside the audio
      lock) and holds the mutex throughout; `toFlat` may come from any thread;
    - `replaceDelayLines` (and `fromFlat` and `removeAllDelayLines`, which use it) may come from
      any thread (a restore, a return to the default state): the new points are built and
      prepared before the mutex is taken and go in by one swap under it, so the audio thread and
      a save see either every old point or every new one;
    - everything else runs on the message thread: adding, duplicating and removing one point,
      the edits by id, the lookups and subscribing. Every look at the array takes the mutex
      briefly; a point found stays alive for the rest of the message thread's turn, because
      points are destroyed on the message thread only (a swap made elsewhere hands the old
      points to the message thread, which tells the subscribers and then destroys them);
    - a new point (its voice's buffers and pitch shifter) is prepared before the mutex is taken, and removed points are destroyed after it is released, so the audio
      thread never waits for an allocation, a deallocation or a subscriber;
    - subscribers are called on the message thread, synchronously after a change made there,
      always outside the mutex; the latency callback on the thread of the change.
*/
class DelayLineList
{
public:
    /** Told about points and global parameters. Destroying it ends its subscription. */
    class Subscriber
    {
    public:
        virtual ~Subscriber() = default;

        /** line is null when the point with that id is gone. */
        virtual void onDelayLineUpdated (int id, const DelayLine* line) = 0;
        virtual void mainParameterUpdated (const MainParameter&) {}

        /** Leaves any previous list, joins this one, then replays to this subscriber only: every
            point in list order, then every `MainParameter` of the context in registration
            order. Message thread. */
        void subscribe (DelayLineList& list);

    private:
        tovk::Subscription subscription;
    };

    using LatencyCallback = std::function<void (int latencySamples)>;
    using Points = std::vector<std::unique_ptr<DelayLine>>;

    /** The most points an instance holds: the editor creates and duplicates no more, and a
        restore keeps the first this many. A prepared stereo point at 48 kHz holds about 5.6 MB
        (2.1 MB resident), nearly all of it its pitch shifter (bench_DelayEngineBench: fullList,
        pitchShifterMemory); the input history, 3.8 MB for stereo at 48 kHz, is the list's,
        whatever the number of points. */
    static constexpr int maximumPoints = 128;

    explicit DelayLineList (PluginContext& context);
    ~DelayLineList();

    DelayLineList (const DelayLineList&) = delete;
    DelayLineList& operator= (const DelayLineList&) = delete;

    //==========================================================================================
    // Structure. Message thread, except replaceDelayLines, fromFlat and removeAllDelayLines.

    /** Prepares the point when the list is prepared, appends it, notifies, and reports the
        latency when it is the only point. An empty pointer does nothing. */
    void addDelayLine (std::unique_ptr<DelayLine>&& line);
    /** A new point at the position (bars); a position that is not a finite number creates
        nothing (logged), nor does a list that already holds `maximumPoints` (one warning). */
    void createDelayLine (double positionBars);
    /** The same, with its normalised value of one kind set before it is added. */
    void createDelayLine (flat::ParameterType type, double positionBars, float normalisedValue);

    /** A copy of the point at its position with its offsets and a new id; -1 for an unknown id,
        and for a list that already holds `maximumPoints` (one warning). */
    int duplicateDelayLine (int id);

    /** False for an unknown id. Subscribers hear of the removal after the point is destroyed. */
    bool removeDelayLine (int id);

    /** Subscribers hear of every point while they still exist, then all are destroyed, the
        last first. Any thread, as replaceDelayLines. */
    void removeAllDelayLines();

    /** Puts these points in place of all others in one step: they are prepared like the list,
        then swapped in under the mutex, so the next block renders them and the next save writes
        them. Subscribers hear, on the message thread, of every old point while it still exists,
        then of every new point that is still in the list; the old points are destroyed in
        between (at once on the message thread, later from elsewhere). Any thread. Null entries
        are left out. */
    void replaceDelayLines (Points replacement);

    /** The points a new list starts with, while nobody else can see it yet (its owner's
        construction): prepared like the list and put in place, announced to nobody (a later
        subscriber hears of them when subscribing). The list must be empty. */
    void setInitialDelayLines (Points initial);

    //==========================================================================================
    // Edits of one point by id. Message thread; the lookup takes the mutex, the edit changes only
    // the point's atomics; an unknown id does nothing.

    void resetDelayLineParameter (int id, flat::ParameterType type);
    void setPosition (int id, double bars, bool notify);
    void setPosition (int id, double bars, flat::ParameterType type, float value);
    void setPosition (int id, double bars, flat::ParameterType type1, float value1,
                      flat::ParameterType type2, float value2);
    void setTextValue (int id, flat::ParameterType type, const juce::String& text, bool notify);
    [[nodiscard]] tovk::Subscription subscribeToLevelMeter (int id, LevelMeter::Subscriber& subscriber);
    DelayLine* getDelayLine (int id) const;

    /** Message thread: the ids in list order. */
    std::vector<int> getIds() const;
    int getNumDelayLines() const;

    //==========================================================================================
    /** A global parameter changed (its callback, message thread). The points take its value at
        the start of every block; this tells the subscribers (every point, then the parameter)
        and, for the pitch switch, reports the latency. */
    void notifyUpdatedMainParameter (const MainParameter& parameter);

    //==========================================================================================
    // Processing.

    /** Prepares the input history and every point for the sample rate and block size and the
        running configuration, then reports the largest latency. Not real-time safe. */
    void prepare (const juce::dsp::ProcessSpec& processSpec, const zorv::ChannelConfiguration& configuration);

    /** The bus holds the input on entry and the sum of the points' outputs on return (silence
        without points), rendered with the global parameters' values as the block took them
        (globals, in binding order). Blocks longer than prepared are rendered in pieces. Audio
        thread; allocates nothing. */
    void process (juce::dsp::AudioBlock<float>& bus, const juce::AudioPlayHead::TimeSignature& timeSignature, double bpm,
                  const DelayLine::GlobalValues& globals) noexcept;

    /** The same, reading the global parameters' values now. */
    void process (juce::dsp::AudioBlock<float>& bus, const juce::AudioPlayHead::TimeSignature& timeSignature, double bpm) noexcept;

    /** Every point forgets its audio: what the input brought so far is never heard. Audio
        thread; allocates nothing. */
    void reset() noexcept;

    /** Receives the engine's latency in samples (never negative). Called on the thread that
        caused the report: keep it short and lock-free (post the work on). */
    void setLatencyCallback (LatencyCallback&& callback);

    /** The engine's latency: the pitch shifter's at the prepared rate while the global pitch
        switch is on, else 0, whether or not there are points (so the dry path and the host's
        compensation never depend on the number of points). Any thread. */
    int getLatencySamples() const;

    /** The same for a block with these global values (the audio thread's view). Allocates
        nothing, takes no lock. */
    int getLatencySamples (const DelayLine::GlobalValues& globals) const noexcept;

    bool isPrepared() const;

    /** Bytes the input history holds (input channels x (10 s + 1 sample + one block) of floats). */
    std::size_t getHistoryMemoryBytes() const;

    //==========================================================================================
    // Saved form.

    /** Any thread. */
    std::unique_ptr<flat::DelayLineListT> toFlat() const;
    /** False, changing nothing, without a record; otherwise replaces every point with the
        record's, in its order, with new ids (replaceDelayLines; any thread). */
    bool fromFlat (const flat::DelayLineListT* record);

private:
    struct Preparation
    {
        juce::dsp::ProcessSpec processSpec { 0.0, 0, 0 };
        zorv::ChannelConfiguration configuration;
        std::uint64_t generation = 0;

        bool isPrepared() const noexcept
        {
            return processSpec.sampleRate > 0.0 && processSpec.maximumBlockSize != 0 && processSpec.numChannels != 0;
        }
    };

    static bool isUsablePosition (double positionBars);
    bool hasRoomForAnother() const;
    Preparation getPreparation() const;
    /** Prepares the points for the list's current preparation unless they already are
        (preparedFor), outside the mutex; returns the preparation's generation. */
    std::uint64_t prepareForCurrent (const std::vector<DelayLine*>& added, std::optional<std::uint64_t> preparedFor) const;
    /** take (point) for every point in list order, gathered under the mutex into storage
        reserved before it: nothing is allocated while the audio thread may be waiting. */
    template <typename Take>
    auto collectPoints (Take&& take) const;
    /** The points in list order, looked at under the mutex (message thread: they stay alive
        for the rest of the turn). */
    std::vector<DelayLine*> getPoints() const;
    /** Subscribers hear of the old points, which are then destroyed, then of the new ids still
        in the list. Message thread. */
    void announceReplacement (Points& old, const std::vector<int>& newIds);
    void notify (int id, const DelayLine* line);
    void reportLatency (int latencySamples) const;
    static bool isPitchSwitchOn (const DelayLine::GlobalValues& globals) noexcept;

    PluginContext& context;
    mutable std::recursive_mutex mutex;
    Points points;              // guarded by the mutex
    tovk::SubscriberList<Subscriber> subscribers; // message thread
    Preparation preparation;    // guarded by the mutex
    InputHistory history;       // guarded by the mutex: the input every point reads its delay from
    juce::AudioBuffer<float> pointOutput; // guarded by the mutex: one point's block before it is added
    DelayLine::GlobalParameters globalParameters {}; // guarded by the mutex; found by prepare
    std::atomic<int> pitchLatencySamples { 0 }; // the pitch shifter's at the prepared rate; prepare writes, any thread reads
    LatencyCallback latencyCallback;

    // Last, so that it goes first: it carries old points to the message thread, and its
    // destruction drops them (destroying them) or waits for the call that runs.
    zorv::MessageThreadExecutor messageThread;

    JUCE_LEAK_DETECTOR (DelayLineList)
};
