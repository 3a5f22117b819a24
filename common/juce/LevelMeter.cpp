/*
 * Carries per-channel peak levels from the audio thread to meters on the message thread. process()
 * reduces each channel of a block to its absolute peak and pushes it into a single-producer,
 * single-consumer queue made of linked ring blocks. One timer, shared by all meters, ticks at 30
 * Hz. On each tick, for every meter, it applies any changed channel count, drains the queue and
 * hands every record to each subscriber. A subscriber folds records into per-channel level and
 * peak states, which hold and then decay in decibels when read. A Scale maps gains to positions
 * between 0 and 1 along its decibel ticks.
 */
#include "LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace
{
bool isOnMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

template <typename Sample>
double peakOf (const Sample* samples, int numSamples) noexcept
{
    // Null or empty channels read as silence. Otherwise the result is the larger magnitude of the
    // minimum and maximum, e.g. samples from -0.8 to 0.5 give 0.8.
    if (samples == nullptr || numSamples <= 0)
        return 0.0;
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return static_cast<double> (std::max (std::abs (range.getStart()), std::abs (range.getEnd())));
}

// How long a new maximum is held before it decays: 33 ms for the level, and 2000 ms for the peak
// until setPeakHoldTime changes it.
constexpr std::uint32_t levelHoldMs = 33;
constexpr std::uint32_t peakHoldMs = 2000;
} // namespace

//==============================================================================================
LevelMeter::Scale::Scale (std::vector<double> ticksDb, double minimumDecibelsToUse)
    : minimumDecibels (minimumDecibelsToUse), ticks (std::move (ticksDb))
{
    // Ticks must ascend, because decibelsToPosition searches them with lower_bound.
    jassert (std::is_sorted (ticks.begin(), ticks.end()));
}

const LevelMeter::Scale& LevelMeter::Scale::getDefault()
{
    static const Scale scale ({ -100.0, -80.0, -60.0, -40.0, -30.0, -24.0, -20.0, -16.0, -12.0, -9.0, -6.0, -3.0, 0.0 },
                              -100.0);
    return scale;
}

double LevelMeter::Scale::toPosition (double gain) const noexcept
{
    auto decibels = minimumDecibels;
    // A zero or negative gain reads as the minimum, e.g. gain 0.5 gives 20 * log10 0.5 ≈ -6.02 dB.
    if (gain > 0.0)
        decibels = std::max (20.0 * std::log10 (gain), minimumDecibels);
    return decibelsToPosition (decibels);
}

double LevelMeter::Scale::decibelsToPosition (double decibels) const noexcept
{
    if (ticks.empty() || ! (decibels > ticks.front())) // NaN too
        return 0.0;
    if (decibels >= ticks.back())
        return 1.0;

    // ticks.front() < decibels < ticks.back(), so 1 <= i <= k.
    const auto i = (size_t) (std::lower_bound (ticks.begin(), ticks.end(), decibels) - ticks.begin());
    const auto k = (double) (ticks.size() - 1);
    const auto lower = ticks[i - 1];
    const auto upper = ticks[i];
    // Each tick interval takes an equal 1/k share of the range, whatever its width in decibels.
    // For example, with the default ticks k = 12; -10 dB finds i = 9 (tick -9), lies 2/3 of the
    // way up from -12, and maps to (8 + 2/3) / 12 ≈ 0.722.
    return ((double) i - 1.0) / k + ((decibels - lower) / (upper - lower)) / k;
}

double LevelMeter::Scale::positionToDecibels (double position) const noexcept
{
    if (ticks.empty())
        return minimumDecibels;
    if (! (position > 0.0)) // NaN too
        return ticks.front();
    if (position >= 1.0 || ticks.size() == 1) // one tick has no interval to read
        return ticks.back();

    const auto k = ticks.size() - 1;
    const auto i = std::min ((size_t) (position * (double) k), k - 1);
    const auto kd = (double) k;
    // This is the inverse of decibelsToPosition, e.g. 0.722 with the default ticks gives i = 8 and
    // -12 + (0.722 - 8/12) * 12 * 3 ≈ -10 dB.
    return ticks[i] + (position - (double) i / kd) * kd * (ticks[i + 1] - ticks[i]);
}

//==============================================================================================
void LevelMeter::Subscriber::MeterState::fold (double level) noexcept
{
    // Only a level above the displayed value restarts the hold. A lower one is still kept pending,
    // in case the decay before the next read takes the display under it.
    if (level > pendingMaximum)
    {
        pendingMaximum = level;
        if (level > displayed)
            remainingHoldMs = holdMs;
    }
}

double LevelMeter::Subscriber::MeterState::read (std::uint32_t nowMs) noexcept
{
    // Unsigned subtraction keeps the elapsed time right across the counter's wrap, e.g. last read
    // at 4294967290 and now 10 give 16 ms.
    const std::uint32_t elapsedMs = nowMs - lastReadMs; // wraps
    lastReadMs = nowMs;

    // decay is in decibels per second: at 30 dB/s, 100 ms gives -3 dB, a factor of about 0.708. A
    // step that reaches floorDb or below zeroes the display.
    const double decayDb = -((double) elapsedMs / 1000.0) * decay;
    const double factor = decayDb > floorDb ? std::pow (10.0, decayDb / 20.0) : 0.0;

    const auto hold = remainingHoldMs;
    remainingHoldMs = hold < elapsedMs ? 0 : hold - elapsedMs;

    // Once the hold has run out, the whole elapsed time decays.
    if (hold <= elapsedMs)
        displayed *= factor;

    // A pending maximum above the decayed display replaces it at once and is used up. One at or
    // below it stays pending for a later read.
    if (pendingMaximum > displayed)
    {
        displayed = pendingMaximum;
        pendingMaximum = 0.0;
    }
    return displayed;
}

void LevelMeter::Subscriber::MeterState::clear() noexcept
{
    pendingMaximum = 0.0;
    displayed = 0.0;
    lastReadMs = 0;
    holdMs = 0;
    remainingHoldMs = 0;
}

//==============================================================================================
LevelMeter::Subscriber::Subscriber (const Scale* scaleToUse, int maxChannelsToUse)
    : scale (scaleToUse), maxChannels (maxChannelsToUse)
{
}

LevelMeter::Subscriber::~Subscriber()
{
    subscription = {};
}

void LevelMeter::Subscriber::onLevel (const ChannelLevel& record)
{
    auto channel = record.channel;
    if (channel < 0)
        return;
    // Channels beyond the states are dropped, except when there is a single state: setNumChannels
    // keeps one when the meter has more channels than maxChannels.
    if (channel >= states.size())
    {
        if (states.size() != 1)
            return;
        channel = 0; // fewer channels than the meter: all fold into one
    }

    auto& state = states.getReference (channel);
    state.level.fold (record.level);
    state.peak.fold (record.level);
    // Clipping latches until resetClipping or reset clears it.
    if (record.level >= clipLevel)
        state.clip = true;
}

void LevelMeter::Subscriber::subscribeTo (LevelMeter& meter)
{
    auto joined = meter.subscribe (this);
    subscription = std::move (joined);
}

void LevelMeter::Subscriber::setSubscription (tovk::Subscription&& newSubscription)
{
    subscription = {};
    subscription = std::move (newSubscription);
}

void LevelMeter::Subscriber::setNumChannels (int numChannels)
{
    // More channels than maxChannels collapse to one state, e.g. maxChannels 2 with 6 channels
    // gives 1. Negative counts give 0.
    const int numStates = maxChannels < numChannels ? 1 : std::max (0, numChannels);
    states.resize (numStates);

    const auto floorDb = scale != nullptr ? scale->getMinimumDecibels() : -100.0;
    // Every state, old or new, gets the default decay, the hold times and the scale's floor. This
    // undoes any earlier setDecay or setPeakHoldTime.
    for (auto& state : states)
    {
        state.level.decay = state.peak.decay = defaultDecay;
        state.level.floorDb = state.peak.floorDb = floorDb;
        state.level.holdMs = levelHoldMs;
        state.peak.holdMs = peakHoldMs;
    }

    // Reports the number of states, not the requested channel count.
    channelCountChanged (numStates);
}

double LevelMeter::Subscriber::getLevel (int channel)
{
    if (! juce::isPositiveAndBelow (channel, states.size()))
        return 0.0;
    // Each read advances the state's own clock, so the level and peak decay independently between
    // their reads.
    return states.getReference (channel).level.read (now());
}

double LevelMeter::Subscriber::getPeakLevel (int channel)
{
    if (! juce::isPositiveAndBelow (channel, states.size()))
        return 0.0;
    return states.getReference (channel).peak.read (now());
}

bool LevelMeter::Subscriber::isClipping (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, states.size()) && states.getReference (channel).clip;
}

void LevelMeter::Subscriber::resetClipping() noexcept
{
    for (auto& state : states)
        state.clip = false;
}

void LevelMeter::Subscriber::setDecay (double decibelsPerSecond)
{
    for (auto& state : states)
        state.level.decay = state.peak.decay = decibelsPerSecond;
}

void LevelMeter::Subscriber::setPeakHoldTime (int milliseconds)
{
    for (auto& state : states)
        state.peak.holdMs = (std::uint32_t) std::max (0, milliseconds);
}

void LevelMeter::Subscriber::reset()
{
    for (auto& state : states)
    {
        state.level.clear();
        state.peak.clear();
        state.clip = false;
    }
    onLevelsUpdated();
}

void LevelMeter::Subscriber::unsubscribe()
{
    subscription = {};
    reset();
}

void LevelMeter::Subscriber::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

std::uint32_t LevelMeter::Subscriber::now() const
{
    // Without a clock set, the process millisecond counter is used.
    return clock ? clock() : juce::Time::getMillisecondCounter();
}

//==============================================================================================
struct LevelMeter::LevelQueue::Block
{
    // Indices wrap with index & mask, so the size must be a power of two.
    Block (ChannelLevel* slotsToUse, std::size_t size) noexcept
        : slots (slotsToUse), mask (size - 1)
    {
    }

    ~Block() { delete[] slots; }

    // Each index sits on its own 64-byte boundary, so the two threads do not write to the same
    // cache line.
    alignas (64) std::atomic<std::size_t> front { 0 }; // written by the consumer
    alignas (64) std::atomic<std::size_t> tail { 0 };  // written by the producer
    std::atomic<Block*> next { nullptr };              // written by the producer
    ChannelLevel* const slots;
    const std::size_t mask;
};

// Returns nullptr instead of throwing when memory runs out, and frees the slots if the block
// itself cannot be made.
LevelMeter::LevelQueue::Block* LevelMeter::LevelQueue::makeBlock (std::size_t size) noexcept
{
    jassert (juce::isPowerOfTwo (size));
    auto* slots = new (std::nothrow) ChannelLevel[size];
    if (slots == nullptr)
        return nullptr;
    auto* block = new (std::nothrow) Block (slots, size);
    if (block == nullptr)
        delete[] slots;
    return block;
}

LevelMeter::LevelQueue::LevelQueue()
{
    auto* first = makeBlock (firstBlockSize);
    if (first == nullptr)
        throw std::bad_alloc();
    // The blocks form a ring: the first one links to itself, and reserve inserts new blocks after
    // the tail block.
    first->next.store (first, std::memory_order_relaxed);
    frontBlock.store (first, std::memory_order_relaxed);
    tailBlock.store (first, std::memory_order_relaxed);
    largestBlockSize = firstBlockSize;
    numBlocks = 1;
}

LevelMeter::LevelQueue::~LevelQueue()
{
    auto* start = frontBlock.load (std::memory_order_acquire);
    auto* block = start;
    do
    {
        auto* next = block->next.load (std::memory_order_relaxed);
        delete block;
        block = next;
    } while (block != start);
}

// One slot per block stays empty, so front == tail means empty, e.g. a block of 8 holds 7 records.
bool LevelMeter::LevelQueue::push (const ChannelLevel& level) noexcept
{
    auto* block = tailBlock.load (std::memory_order_relaxed);
    const auto tail = block->tail.load (std::memory_order_relaxed);
    const auto nextTail = (tail + 1) & block->mask;

    // Acquire pairs with the consumer's release store of front, so a slot is not overwritten
    // before it has been read.
    if (nextTail != block->front.load (std::memory_order_acquire))
    {
        block->slots[tail] = level;
        block->tail.store (nextTail, std::memory_order_release);
        return true;
    }

    // The tail block is full. The next one is free unless the consumer is still in it: every
    // block after the tail and before the consumer's block has been emptied.
    auto* next = block->next.load (std::memory_order_relaxed);
    // If the next block is the one the consumer is reading, moving there would overrun it, so the
    // record is dropped and counted.
    if (next != frontBlock.load (std::memory_order_acquire))
    {
        const auto nextBlockTail = next->tail.load (std::memory_order_relaxed);
        jassert (next->front.load (std::memory_order_acquire) == nextBlockTail);
        // The record is published in the new block before tailBlock moves there, so pop can rely
        // on finding it when it follows the producer.
        next->slots[nextBlockTail] = level;
        next->tail.store ((nextBlockTail + 1) & next->mask, std::memory_order_release);
        tailBlock.store (next, std::memory_order_release);
        return true;
    }

    dropped.fetch_add (1, std::memory_order_relaxed);
    return false;
}

bool LevelMeter::LevelQueue::pop (ChannelLevel& level) noexcept
{
    auto* block = frontBlock.load (std::memory_order_relaxed);
    auto front = block->front.load (std::memory_order_relaxed);

    if (front == block->tail.load (std::memory_order_acquire))
    {
        // An empty front block that is also the tail block means the queue is empty.
        if (block == tailBlock.load (std::memory_order_acquire))
            return false;

        // The producer has moved on, perhaps after adding to this block: look once more.
        if (front == block->tail.load (std::memory_order_acquire))
        {
            // The producer wrote a record into the next block before moving there.
            block = block->next.load (std::memory_order_acquire);
            frontBlock.store (block, std::memory_order_release);
            front = block->front.load (std::memory_order_relaxed);
            jassert (front != block->tail.load (std::memory_order_acquire));
        }
    }

    // Release on front hands the slot back to the producer only after the record has been copied
    // out.
    level = block->slots[front];
    block->front.store ((front + 1) & block->mask, std::memory_order_release);
    return true;
}

void LevelMeter::LevelQueue::reserve()
{
    // Each new block doubles the largest so far, capped at maxBlockSize, until maxBlocks exist,
    // e.g. a largest block of 256 gives 512. Running out of memory just stops the growth.
    while (numBlocks < maxBlocks)
    {
        const auto size = std::min (largestBlockSize * 2, maxBlockSize);
        auto* block = makeBlock (size);
        if (block == nullptr)
            return;

        // Linked in after the tail block, where the producer looks first once it is full.
        auto* tail = tailBlock.load (std::memory_order_relaxed);
        // The link is set before the block is published with a release store, so the producer sees
        // a complete block when it follows it.
        block->next.store (tail->next.load (std::memory_order_relaxed), std::memory_order_relaxed);
        tail->next.store (block, std::memory_order_release);
        largestBlockSize = size;
        ++numBlocks;
    }
}

std::size_t LevelMeter::LevelQueue::getCapacity() const noexcept
{
    std::size_t capacity = 0;
    auto* start = tailBlock.load (std::memory_order_relaxed);
    auto* block = start;
    do
    {
        // For example, blocks of 8 and 16 hold 7 + 15 = 22 records.
        capacity += block->mask; // one slot stays free
        block = block->next.load (std::memory_order_relaxed);
    } while (block != start);
    return capacity;
}

//==============================================================================================
/** Deletes the timer on the message thread: a timer must not be deleted while the message
    thread may be inside its callback, and the last meter may go on any thread. */
struct LevelMeter::SharedTimer::Deleter
{
    void operator() (SharedTimer* timer) const
    {
        timer->stopTimer();
        // draining is set during a tick, so a meter released inside one posts the deletion until
        // the tick has returned.
        if (isOnMessageThread() && ! timer->draining)
        {
            delete timer;
            return;
        }
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
            && juce::MessageManager::callAsync ([timer] { delete timer; }))
            return;
        delete timer; // no message loop: nothing can be inside the callback
    }
};

std::shared_ptr<LevelMeter::SharedTimer> LevelMeter::SharedTimer::getInstance()
{
    // Plain statics, so a host that unloads the module leaves nothing behind. Only meters being
    // built ask for the timer (never during static destruction); a meter keeps its own share,
    // so one that outlives these statics still reaches its timer.
    static juce::SpinLock lock;
    static std::weak_ptr<SharedTimer> instance;

    const juce::SpinLock::ScopedLockType scopedLock (lock);
    if (auto live = instance.lock())
        return live;

    // Every share goes through the Deleter. The weak pointer lets later meters reuse a live timer,
    // or make a new one once all shares are gone.
    auto created = std::shared_ptr<SharedTimer> (new SharedTimer(), Deleter {});
    instance = created;
    return created;
}

LevelMeter::SharedTimer::~SharedTimer()
{
    stopTimer();
}

void LevelMeter::SharedTimer::addMeter (LevelMeter& meter)
{
    const juce::ScopedLock scopedLock (listLock);
    // The first meter starts the timer. The timer stops itself on a tick that finds the list
    // empty.
    if (meters.isEmpty())
        startTimerHz (30);

    // The list's own unsubscribe runs under the lock, whatever thread the meter leaves on.
    auto joined = std::make_shared<tovk::Subscription> (meters.add (&meter));
    // Ending the meter's timerSubscription takes listLock and ends the shared list subscription
    // inside it.
    meter.timerSubscription = tovk::Subscription ([this, joined]
    {
        const juce::ScopedLock leaving (listLock);
        *joined = {};
    });
}

std::size_t LevelMeter::SharedTimer::getNumMeters() const
{
    const juce::ScopedLock scopedLock (listLock);
    return meters.size();
}

void LevelMeter::SharedTimer::timerCallback()
{
    // The lock is held for the whole tick, so a meter leaving on another thread waits for the tick
    // to end. A CriticalSection is re-entrant, so joining or leaving on this thread during a tick
    // does not deadlock.
    const juce::ScopedLock scopedLock (listLock);
    if (meters.isEmpty())
    {
        stopTimer();
        return;
    }

    // By index: a meter may join or leave from inside a tick on this thread.
    const juce::ScopedValueSetter<bool> inTick (draining, true);
    const auto& entries = meters.getEntries();
    // Null entries are skipped.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (auto* meter = entries[i].subscriber)
            meter->timerCallback();
}

//==============================================================================================
LevelMeter::LevelMeter()
    : queue (std::make_unique<LevelQueue>()),
      sharedTimer (SharedTimer::getInstance())
{
    sharedTimer->addMeter (*this);
}

LevelMeter::~LevelMeter()
{
    // Leave the timer first: once this returns no tick can be draining this meter.
    timerSubscription = {};
    // Dropping this share may delete the timer, and the Deleter posts that deletion when needed.
    sharedTimer.reset();
    resetSubscribers();
}

void LevelMeter::resetSubscribers()
{
    if (subscribers.isEmpty())
        return;

    // With no message manager there is no thread to post to, so subscribers are reset here.
    if (isOnMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        subscribers.forEach ([] (Subscriber& subscriber) { subscriber.reset(); });
        return;
    }

    // Subscribers belong to the message thread. A copy of the list shares its entries, so the
    // posted reset reaches exactly the subscribers that still hold a subscription then.
    juce::MessageManager::callAsync ([list = subscribers]
    {
        list.forEach ([] (Subscriber& subscriber) { subscriber.reset(); });
    });
}

void LevelMeter::prepareToPlay (int newNumChannels)
{
    // Grows the queue before playback.
    queue->reserve();

    newNumChannels = std::max (0, newNumChannels);
    // An unchanged count keeps queued records and subscriber states.
    if (newNumChannels == numChannels.load())
        return;

    numChannels.store (newNumChannels);
    // Off the message thread the count is applied on the next tick, and that tick first discards
    // every queued record.
    discardRequested.store (true);

    if (isOnMessageThread())
        applyChannelCount();
}

void LevelMeter::applyChannelCount()
{
    const auto wanted = numChannels.load();
    // appliedNumChannels is touched only on the message thread. The comparison skips repeated
    // setNumChannels calls, which would reset the decay and hold settings.
    if (wanted == appliedNumChannels)
        return;

    appliedNumChannels = wanted;
    subscribers.forEach ([wanted] (Subscriber& subscriber) { subscriber.setNumChannels (wanted); });
}

void LevelMeter::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    process (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void LevelMeter::process (const float* const* channels, int numChannelsInBlock, int numSamples) noexcept
{
    if (channels == nullptr)
        return;
    // Each channel becomes one record of channel index and peak. A full queue drops it.
    for (int c = 0; c < numChannelsInBlock; ++c)
        push ({ c, peakOf (channels[c], numSamples) });
}

void LevelMeter::process (const juce::AudioBuffer<double>& buffer) noexcept
{
    process (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void LevelMeter::process (const double* const* channels, int numChannelsInBlock, int numSamples) noexcept
{
    if (channels == nullptr)
        return;
    for (int c = 0; c < numChannelsInBlock; ++c)
        push ({ c, peakOf (channels[c], numSamples) });
}

bool LevelMeter::push (const ChannelLevel& level) noexcept
{
    return queue->push (level);
}

tovk::Subscription LevelMeter::subscribe (Subscriber* subscriber)
{
    if (subscriber == nullptr)
        return {};

    // Sized to the latest requested count, which may be ahead of appliedNumChannels. A null
    // subscriber gets an empty subscription.
    subscriber->setNumChannels (numChannels.load());
    return subscribers.add (subscriber);
}

void LevelMeter::timerCallback()
{
    applyChannelCount();

    ChannelLevel level;
    if (discardRequested.exchange (false))
        while (queue->pop (level))
        {
        }

    // Every subscriber sees every record, in push order. Afterwards each gets onLevelsUpdated once
    // per tick, even when no record arrived.
    while (queue->pop (level))
        subscribers.forEach ([&level] (Subscriber& subscriber) { subscriber.onLevel (level); });

    subscribers.forEach ([] (Subscriber& subscriber) { subscriber.onLevelsUpdated(); });
}
