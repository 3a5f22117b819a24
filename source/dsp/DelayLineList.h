#pragma once

#include "DelayLine.h"

#include "common/juce/ChannelConfiguration.h"
#include "common/juce/LevelMeter.h"
#include "common/juce/SubscriberList.h"
#include "common/juce/Subscription.h"

#include "PluginState_generated.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class MainParameter;
class PluginContext;
class TypedParameter;

/** The delay engine: owns every delay point of an instance, adds, duplicates and removes them,
    forwards the editor's edits to a point by id, re-applies a changed global parameter to every
    point, runs all points for the processor and sums their outputs, reports the engine's
    latency, converts the points to and from the saved state, and tells its subscribers about
    every change.

    Threads and the lock:
    - the audio thread runs `process` and `reset` under the list's recursive mutex, itself taken
      inside the processor's audio lock (never the other way round);
    - `prepare` comes from the host's set-up thread or from the message thread (inside the audio
      lock) and holds the mutex throughout; `toFlat` may come from the host's state thread;
    - everything else runs on the message thread, the only thread that adds or removes points.
      A new or duplicated point is built and prepared (10 s of delay memory per input channel,
      its pitch shifter) before the mutex is taken; the message thread holds the mutex only to
      put points in or take them out (moving pointers), and destroys removed points after
      releasing it. `toFlat` copies the points' positions and offsets under the mutex and builds
      the saved form after. The audio thread therefore never waits for an allocation, a
      deallocation or a subscriber.
    - Subscribers and the latency callback are called synchronously, after the change, outside
      the mutex; the edits by id, the lookups, the re-application of a global parameter and the
      subscribe replay take no mutex (only the message thread changes the array, and a point's
      values are atomics).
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

    /** The most points an instance holds: the editor creates and duplicates no more, and a
        restore keeps the first this many. Each point holds 10 s of delay memory per input
        channel and its pitch shifter (several MB). */
    static constexpr int maximumPoints = 128;

    explicit DelayLineList (PluginContext& context);
    ~DelayLineList();

    DelayLineList (const DelayLineList&) = delete;
    DelayLineList& operator= (const DelayLineList&) = delete;

    //==========================================================================================
    // Structure. Message thread.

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
        last first. */
    void removeAllDelayLines();

    //==========================================================================================
    // Edits of one point by id. Message thread; no mutex; an unknown id does nothing.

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
    /** A global parameter changed (its callback, message thread): every point re-applies it. */
    void notifyUpdatedMainParameter (const MainParameter& parameter);

    //==========================================================================================
    // Processing.

    /** Prepares every point for the sample rate and block size and the running configuration, then reports
        the largest latency. Not real-time safe. */
    void prepare (const juce::dsp::ProcessSpec& spec, const zorv::ChannelConfiguration& configuration);

    /** The bus holds the input on entry and the sum of the points' outputs on return (silence
        without points). Blocks longer than prepared are rendered in pieces. Audio thread. */
    void process (juce::dsp::AudioBlock<float>& bus, const juce::AudioPlayHead::TimeSignature& timeSignature, double bpm);

    /** Audio thread. */
    void reset();

    /** Receives the engine's latency in samples (never negative). Called on the thread that
        caused the report: keep it short and lock-free (post the work on). */
    void setLatencyCallback (LatencyCallback&& callback);

    /** The largest latency of all points (0 without points). */
    int getLatencySamples() const;

    bool isPrepared() const;

    //==========================================================================================
    // Saved form.

    /** Any thread. */
    std::unique_ptr<flat::DelayLineListT> toFlat() const;
    /** Message thread. False, changing nothing, without a record; otherwise replaces every
        point with the record's, in its order, with new ids. */
    bool fromFlat (const flat::DelayLineListT* record);

private:
    struct Preparation
    {
        juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
        zorv::ChannelConfiguration configuration;
        std::uint64_t generation = 0;

        bool isPrepared() const noexcept
        {
            return spec.sampleRate > 0.0 && spec.maximumBlockSize != 0 && spec.numChannels != 0;
        }
    };

    using Points = std::vector<std::unique_ptr<DelayLine>>;

    static bool isUsablePosition (double positionBars);
    bool hasRoomForAnother() const;
    Preparation getPreparation() const;
    void notify (int id, const DelayLine* line);
    void reportLatency (int latencySamples) const;
    int getLargestLatency() const;

    PluginContext& context;
    mutable std::recursive_mutex mutex;
    Points points;              // guarded by the mutex; only the message thread changes it
    tovk::SubscriberList<Subscriber> subscribers; // message thread
    Preparation preparation;    // guarded by the mutex
    LatencyCallback latencyCallback;

    JUCE_LEAK_DETECTOR (DelayLineList)
};
