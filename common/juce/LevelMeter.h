#pragma once

#include "common/juce/SubscriberList.h"
#include "common/juce/Subscription.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** Peak levels of an audio stream per channel, measured on the audio thread and handed to the
    message thread, where each `LevelMeter::Subscriber` turns them into displayable levels with
    hold and decay ballistics. Every meter of the process is drained by one shared 30 Hz timer.

    Threads:
    - the audio thread is the only producer: `process` and `push` lock nothing and allocate
      nothing;
    - the message thread is the only consumer: the shared timer's drain (`timerCallback`),
      `subscribe`, and every read of the subscribers;
    - `prepareToPlay` runs while the audio thread is not processing this meter, on any thread;
      off the message thread the subscribers are resized by the next drain;
    - the meter may be created and destroyed on any thread (a Linux host calls the plug-in on
      its own thread, not on JUCE's message thread).
*/
class LevelMeter
{
public:
    /** One channel's peak of one block. */
    struct ChannelLevel
    {
        int channel = 0;
        double level = 0.0; ///< linear peak, 1.0 = full scale
    };

    /** Levels at or above this count as clipping: the single-precision constant 1.001. */
    static constexpr double clipLevel = static_cast<double> (1.001f);

    //==========================================================================================
    /** Where a level sits on a meter: each interval between two ticks (dB, ascending) gets an
        equal share of the length, linear in dB inside it. */
    class Scale
    {
    public:
        Scale (std::vector<double> ticksDb, double minimumDecibels);

        /** Ticks -100, -80, -60, -40, -30, -24, -20, -16, -12, -9, -6, -3, 0; minimum -100 dB. */
        static const Scale& getDefault();

        /** A linear gain to 0..1; gains at or below the minimum (and 0) give 0. */
        double toPosition (double gain) const noexcept;
        /** A level in dB to 0..1 (no minimum applied). */
        double decibelsToPosition (double decibels) const noexcept;
        /** 0..1 back to dB. */
        double positionToDecibels (double position) const noexcept;

        double getMinimumDecibels() const noexcept { return minimumDecibels; }
        const std::vector<double>& getTicks() const noexcept { return ticks; }

    private:
        double minimumDecibels;
        std::vector<double> ticks;
    };

    //==========================================================================================
    /** Turns a meter's levels into displayable values. Message thread only. */
    class Subscriber
    {
    public:
        /** Hold-and-decay ballistics of one value. */
        struct MeterState
        {
            double decay = 11.7;             ///< dB per second
            double pendingMaximum = 0.0;     ///< linear: the largest level since it was last taken over
            double displayed = 0.0;          ///< linear
            std::uint32_t lastReadMs = 0;    ///< of the subscriber's clock
            double floorDb = -100.0;         ///< more decay than this counts as silence
            std::uint32_t holdMs = 0;
            std::uint32_t remainingHoldMs = 0;

            void fold (double level) noexcept;
            /** The value to show at nowMs. Each read consumes the time since the last one. */
            double read (std::uint32_t nowMs) noexcept;
            /** Zeroes the pending, displayed, time, hold-time and remaining-hold fields. */
            void clear() noexcept;
        };

        struct ChannelState
        {
            MeterState level;
            MeterState peak;
            bool clip = false;
        };

        /** Milliseconds, wrapping at 2^32 (`juce::Time::getMillisecondCounter` by default). */
        using Clock = std::function<std::uint32_t()>;

        /** scale: not owned, must outlive the subscriber. maxChannels: a meter with more
            channels than this folds them all into one state. */
        Subscriber (const Scale* scale, int maxChannels);
        virtual ~Subscriber();

        Subscriber (const Subscriber&) = delete;
        Subscriber& operator= (const Subscriber&) = delete;

        /** Folds one level into its channel's state. */
        virtual void onLevel (const ChannelLevel& level);
        /** Once per meter tick, after the tick's levels. */
        virtual void onLevelsUpdated() {}
        /** After every resize of the states, with their new number. */
        virtual void channelCountChanged (int numStates) = 0;

        /** Joins the meter (the old subscription is released only after). */
        void subscribeTo (LevelMeter& meter);
        void setSubscription (tovk::Subscription&& newSubscription);

        /** Resizes the states (1 when the meter has more channels than maxChannels) and sets
            their decay, floor and hold times to the defaults. */
        void setNumChannels (int numChannels);

        /** Reads advance each state's clock: read each value once per update. 0 outside the
            channel range. */
        double getLevel (int channel);
        double getPeakLevel (int channel);
        bool isClipping (int channel) const noexcept;
        void resetClipping() noexcept;

        int getNumChannels() const noexcept { return states.size(); }
        int getMaxChannels() const noexcept { return maxChannels; }
        const Scale* getScale() const noexcept { return scale; }

        /** For every existing state; the defaults used by later resizes stay. */
        void setDecay (double decibelsPerSecond);
        void setPeakHoldTime (int milliseconds);

        /** Zeroes every state's ballistics and clip flag, then `onLevelsUpdated`. */
        void reset();
        /** Leaves the meter, then `reset`. */
        void unsubscribe();

        /** Replaces the clock the ballistics read (tests drive time with it). */
        void setClock (Clock newClock);

    private:
        std::uint32_t now() const;

        const Scale* scale;
        tovk::Subscription subscription;
        juce::Array<ChannelState> states;
        double defaultDecay = 11.7; // dB per second
        int maxChannels;
        Clock clock;
    };

    //==========================================================================================
    /** A lock-free single-producer, single-consumer queue of levels: a ring of blocks of 128,
        256, then 512 slots, one slot of each kept free to tell full from empty. The ring
        starts with one block and grows to `maxBlocks` blocks in `reserve`, never in `push`, so
        a stalled consumer cannot make the producer allocate; what does not fit is dropped and
        counted. Blocks the consumer has emptied are reused; all are freed with the queue. */
    class LevelQueue
    {
    public:
        static constexpr std::size_t firstBlockSize = 128;
        static constexpr std::size_t maxBlockSize = 512;
        // 8 blocks: 3448 records (55 kB), 2.3 s of a stereo stream in 64-sample blocks at 48 kHz.
        static constexpr std::size_t maxBlocks = 8;

        LevelQueue();
        ~LevelQueue();

        LevelQueue (const LevelQueue&) = delete;
        LevelQueue& operator= (const LevelQueue&) = delete;

        /** Producer. Wait-free, allocates nothing; false (and counted) when the ring is full. */
        bool push (const ChannelLevel& level) noexcept;
        /** Consumer. */
        bool pop (ChannelLevel& level) noexcept;

        /** Producer side, while no push runs: grows the ring to `maxBlocks` blocks (allocates;
            a block that cannot be allocated is left out). The consumer may run meanwhile. */
        void reserve();

        /** Records that can wait in the ring. Producer side. */
        std::size_t getCapacity() const noexcept;
        std::size_t getNumBlocks() const noexcept { return numBlocks; }
        /** Records refused so far. Any thread. */
        std::uint64_t getNumDropped() const noexcept { return dropped.load (std::memory_order_relaxed); }

    private:
        struct Block;
        static Block* makeBlock (std::size_t size) noexcept;

        alignas (64) std::atomic<Block*> frontBlock; // written by the consumer
        alignas (64) std::atomic<Block*> tailBlock;  // written by the producer
        std::size_t largestBlockSize = 0;            // producer side
        std::size_t numBlocks = 0;                   // producer side
        alignas (64) std::atomic<std::uint64_t> dropped { 0 };
    };

    //==========================================================================================
    /** The one 30 Hz timer that drains every meter of the process on the message thread.
        Meters join and leave it from any thread: its list is guarded by a lock that a tick
        holds while it drains, so a meter never leaves while it is being drained. */
    class SharedTimer : public juce::Timer
    {
    public:
        /** The live timer, or a new one. */
        static std::shared_ptr<SharedTimer> getInstance();

        /** Adds the meter and hands it its subscription (leaving drops it from the list).
            Starts the timer when the list was empty. */
        void addMeter (LevelMeter& meter);

        std::size_t getNumMeters() const;

        ~SharedTimer() override;

    private:
        struct Deleter;
        SharedTimer() = default;
        void timerCallback() override;

        // Guards the list; held by a tick while it drains. Recursive, so that the message
        // thread may add or remove meters from inside a tick.
        juce::CriticalSection listLock;
        tovk::SubscriberList<LevelMeter> meters;
        bool draining = false; // message thread: true while a tick drains the meters
    };

    //==========================================================================================
    LevelMeter();
    ~LevelMeter();

    LevelMeter (const LevelMeter&) = delete;
    LevelMeter& operator= (const LevelMeter&) = delete;

    /** Sets the channel count; when it changes, the subscribers are resized (now on the
        message thread, otherwise by the next drain) and the levels queued so far are dropped
        by the next drain. Also grows the level queue to its full size, so that the audio
        thread never allocates. Call while the audio thread is not processing this meter. */
    void prepareToPlay (int numChannels);

    /** Audio thread: pushes each channel's peak of the block (the buffer's own channel count
        is used). Allocates nothing, locks nothing. */
    void process (const juce::AudioBuffer<float>& buffer) noexcept;
    void process (const float* const* channels, int numChannels, int numSamples) noexcept;
    void process (const juce::AudioBuffer<double>& buffer) noexcept;
    void process (const double* const* channels, int numChannels, int numSamples) noexcept;

    /** Audio thread: enqueues one level; false when it was dropped. */
    bool push (const ChannelLevel& level) noexcept;

    /** Message thread. Sizes the subscriber's states for this meter and adds it. */
    [[nodiscard]] tovk::Subscription subscribe (Subscriber* subscriber);

    /** Message thread (the shared timer): hands every queued level to the subscribers, then
        tells them the tick is over. */
    void timerCallback();

    int getNumChannels() const noexcept { return numChannels.load (std::memory_order_relaxed); }
    /** Levels dropped because the queue was full. Any thread. */
    std::uint64_t getNumDroppedLevels() const noexcept { return queue->getNumDropped(); }
    /** Records that fit in the queue between two drains (grows with `prepareToPlay`). */
    std::size_t getQueueCapacity() const noexcept { return queue->getCapacity(); }

private:
    void applyChannelCount();
    void resetSubscribers();

    std::atomic<int> numChannels { 2 };        // written by the preparing thread, read by all
    tovk::SubscriberList<Subscriber> subscribers; // message thread
    std::unique_ptr<LevelQueue> queue;
    std::shared_ptr<SharedTimer> sharedTimer;
    tovk::Subscription timerSubscription;      // released first: the meter leaves the timer
    int appliedNumChannels = 2;                // message thread: the count the subscribers have
    std::atomic<bool> discardRequested { false }; // raised by prepareToPlay, taken by the drain
};
