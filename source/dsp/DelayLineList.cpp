/*
 * Keeps the instance's delay points in one array shared between the message thread, the audio
 * thread and any thread that restores state, guarded by a recursive mutex. Structural changes
 * prepare new points before taking the mutex, then retry until the preparation generation they
 * prepared for still holds under it, and change the array by a swap or pointer moves only.
 * Subscribers are notified after the mutex is released. `process` writes each block piece into the
 * input history, clears it and sums every point's output into it, while `toFlat`/`fromFlat` copy
 * the points to and from the saved record.
 */
#include "DelayLineList.h"
#include "PitchShifter.h"

#include "source/plugin/MainParameter.h"
#include "source/plugin/PluginContext.h"

#include "common/juce/logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace
{
/** True where notifications may run now: on the message thread, or when there is none. */
bool isMessageThreadOrNone()
{
    // getInstanceWithoutCreating returns null rather than creating a MessageManager, so with none
    // present the caller's thread counts as the one to notify on.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->isThisTheMessageThread();
}
} // namespace

//==============================================================================================
void DelayLineList::Subscriber::subscribe (DelayLineList& list)
{
    // Ending the old subscription first means a subscriber already in another list leaves it
    // before joining this one.
    subscription = {};
    subscription = list.subscribers.add (this);

    // The replay calls this subscriber directly, not through notify, so others hear nothing;
    // getPoints takes its snapshot under the mutex, so these callbacks run without it.
    for (auto* line : list.getPoints())
        onDelayLineUpdated (line->getId(), line);

    // Parameters that are not a MainParameter fail the dynamic_cast and are not replayed.
    for (auto* parameter : list.context.getParameters())
        if (auto* main = dynamic_cast<MainParameter*> (parameter))
            mainParameterUpdated (*main);
}

//==============================================================================================
DelayLineList::DelayLineList (PluginContext& owner)
    : context (owner)
{
}

DelayLineList::~DelayLineList() = default;

//==============================================================================================
DelayLineList::Preparation DelayLineList::getPreparation() const
{
    const std::lock_guard lock (mutex);
    return preparation;
}

// Example: the first pass has no preparedFor and generation 3, so it prepares the points and
// returns 3. If prepare() then makes it 4, the caller sees 4 != 3 and loops. The next pass
// prepares for 4 and returns 4. An unprepared list prepares nothing but still returns its
// generation.
std::uint64_t DelayLineList::prepareForCurrent (const std::vector<DelayLine*>& added, std::optional<std::uint64_t> preparedFor) const
{
    // Prepare (allocate) while the audio thread runs on; a preparation of the list that slips in
    // before the caller takes the mutex makes this one stale, and the caller comes back.
    const auto current = getPreparation();
    // An empty optional never equals a generation, so the first pass always prepares when the list
    // is prepared.
    if (current.isPrepared() && preparedFor != current.generation)
        for (auto* line : added)
            line->prepare (current.processSpec.sampleRate, (int) current.processSpec.maximumBlockSize, current.configuration);
    return current.generation;
}

void DelayLineList::addDelayLine (std::unique_ptr<DelayLine>&& line)
{
    if (line == nullptr)
        return;

    auto* added = line.get();
    Points grown;
    bool isOnlyPoint = false;
    std::optional<std::uint64_t> preparedFor;

    // Loops until, under the mutex, both the generation the point was prepared for and the
    // capacity reserved outside it still hold.
    for (;;)
    {
        preparedFor = prepareForCurrent ({ added }, preparedFor);
        // Reserved outside the mutex from a count that another add may raise before the lock is
        // taken; the capacity check below catches that.
        grown.reserve ((size_t) getNumDelayLines() + 1);

        const std::lock_guard lock (mutex);
        // continue leaves the block, so the lock_guard releases the mutex before the next try.
        if (preparation.generation != *preparedFor || grown.capacity() < points.size() + 1)
            continue;

        // Only unique_ptrs move into storage allocated earlier, so the audio thread waits for no
        // allocation.
        for (auto& existing : points)
            grown.push_back (std::move (existing));
        grown.push_back (std::move (line));
        points.swap (grown);
        // Latency is reported only when the list went from empty to one point.
        isOnlyPoint = points.size() == 1;
        break;
    }

    // After the swap, grown holds the old array's moved-from, null pointers, so freeing it
    // destroys no point.
    Points().swap (grown); // the old array's storage, freed outside the mutex

    notify (added->getId(), added);

    if (isOnlyPoint)
        reportLatency (getLatencySamples());
}

void DelayLineList::replaceDelayLines (Points replacement)
{
    // Null entries go first, because the loop below dereferences every entry for its id.
    replacement.erase (std::remove (replacement.begin(), replacement.end(), nullptr), replacement.end());

    // Pointers and ids are taken now, because after the swap replacement holds the old points.
    std::vector<DelayLine*> added;
    std::vector<int> newIds;
    for (const auto& line : replacement)
    {
        added.push_back (line.get());
        newIds.push_back (line->getId());
    }

    std::optional<std::uint64_t> preparedFor;
    for (;;)
    {
        preparedFor = prepareForCurrent (added, preparedFor);

        const std::lock_guard lock (mutex);
        // No capacity check is needed here: the swap moves no elements.
        if (preparation.generation != *preparedFor)
            continue;

        points.swap (replacement); // moves three pointers: the audio thread waits for nothing
        break;
    }

    // replacement now holds the old points. The message thread may be using them in this very
    // turn (an edit by id): they are told and destroyed there.
    if (isMessageThreadOrNone())
    {
        announceReplacement (replacement, newIds);
        return;
    }

    // The old points travel inside the posted call and are announced and destroyed when it runs;
    // capturing this relies on messageThread being declared last, so it is destroyed first.
    messageThread.post ([this, old = std::make_shared<Points> (std::move (replacement)), newIds]
    {
        announceReplacement (*old, newIds);
    });
}

// Unlike addDelayLine there is no retry loop: a prepare() slipping in between would leave these
// points prepared for the earlier generation.
void DelayLineList::setInitialDelayLines (Points initial)
{
    initial.erase (std::remove (initial.begin(), initial.end(), nullptr), initial.end());

    const auto current = getPreparation();
    if (current.isPrepared())
        for (auto& line : initial)
            line->prepare (current.processSpec.sampleRate, (int) current.processSpec.maximumBlockSize, current.configuration);

    const std::lock_guard lock (mutex);
    // The assignment would destroy any points already present, under the mutex; the assertion
    // checks the empty precondition.
    jassert (points.empty());
    points = std::move (initial);
}

void DelayLineList::announceReplacement (Points& old, const std::vector<int>& newIds)
{
    // Each old id is announced as gone while its point still exists.
    for (const auto& line : old)
        notify (line->getId(), nullptr);

    // pop_back destroys the points one at a time, the last first.
    while (! old.empty())
        old.pop_back();

    // A later change may already have taken some of them out again (and told the subscribers).
    for (const auto id : newIds)
        if (auto* line = getDelayLine (id))
            notify (id, line);
}

bool DelayLineList::isUsablePosition (double positionBars)
{
    // NaN and both infinities are refused; any finite value, negative included, is accepted.
    if (std::isfinite (positionBars))
        return true;
    SPDLOG_WARN ("No delay point created at position {}: not a finite number", positionBars);
    return false;
}

bool DelayLineList::hasRoomForAnother() const
{
    // The count is read under the mutex but released before the point is added, so the limit is
    // checked at this moment only.
    if (getNumDelayLines() < maximumPoints)
        return true;
    SPDLOG_WARN ("No delay point added: an instance holds at most {} points", maximumPoints);
    return false;
}

void DelayLineList::createDelayLine (double positionBars)
{
    if (! isUsablePosition (positionBars) || ! hasRoomForAnother())
        return;
    addDelayLine (std::make_unique<DelayLine> (context.getParameters(), positionBars));
}

void DelayLineList::createDelayLine (flat::ParameterType type, double positionBars, float normalisedValue)
{
    if (! isUsablePosition (positionBars) || ! hasRoomForAnother())
        return;
    auto line = std::make_unique<DelayLine> (context.getParameters(), positionBars);
    // The value is set before the add, so the first notification already carries it.
    line->setNormalisedValue (type, normalisedValue);
    addDelayLine (std::move (line));
}

int DelayLineList::duplicateDelayLine (int id)
{
    const auto* source = getDelayLine (id);
    // The source pointer is used after getDelayLine released the mutex; -1 stands for both an
    // unknown id and a full list.
    if (source == nullptr || ! hasRoomForAnother())
        return -1;

    // Through the saved form: the copy gets the position and every offset, and a new id.
    auto copy = std::make_unique<DelayLine> (context.getParameters());
    copy->fromFlat (source->toFlat());
    // The id is read before the move, because copy is null afterwards.
    const auto copyId = copy->getId();
    addDelayLine (std::move (copy));
    return copyId;
}

bool DelayLineList::removeDelayLine (int id)
{
    std::unique_ptr<DelayLine> removed;
    {
        const std::lock_guard lock (mutex);
        const auto it = std::find_if (points.begin(), points.end(), [id] (const auto& line) { return line->getId() == id; });
        if (it == points.end())
            return false;

        // The point leaves the array under the mutex but is destroyed below, outside it.
        removed = std::move (*it);
        points.erase (it); // shifts the pointers; a vector never reallocates when it shrinks
    }

    removed.reset();
    // By the time of this notification the point is already destroyed, so subscribers get null.
    notify (id, nullptr);
    return true;
}

void DelayLineList::removeAllDelayLines()
{
    // An empty replacement goes through the same swap, announcement and destruction as any other.
    replaceDelayLines ({});
}

//==============================================================================================
DelayLine* DelayLineList::getDelayLine (int id) const
{
    // A linear search; the pointer returned is no longer guarded once the lock is released.
    const std::lock_guard lock (mutex);
    for (const auto& line : points)
        if (line->getId() == id)
            return line.get();
    return nullptr;
}

template <typename Take>
auto DelayLineList::collectPoints (Take&& take) const
{
    // The element type is what take returns, decayed, so a reference-returning take would gather
    // copies.
    std::vector<std::decay_t<decltype (take (std::declval<DelayLine&>()))>> items;
    for (;;)
    {
        // A point added between the count and the lock leaves the storage short: again.
        items.reserve ((size_t) getNumDelayLines());
        const std::lock_guard lock (mutex);
        if (items.capacity() < points.size())
            continue;
        for (const auto& line : points)
            items.push_back (take (*line));
        return items;
    }
}

std::vector<DelayLine*> DelayLineList::getPoints() const
{
    return collectPoints ([] (DelayLine& line) { return &line; });
}

std::vector<int> DelayLineList::getIds() const
{
    std::vector<int> ids;
    // The ids come from a snapshot, so a point added or removed after it is not reflected.
    for (auto* line : getPoints())
        ids.push_back (line->getId());
    return ids;
}

int DelayLineList::getNumDelayLines() const
{
    const std::lock_guard lock (mutex);
    return (int) points.size();
}

void DelayLineList::notify (int id, const DelayLine* line)
{
    // Runs every subscriber on the calling thread, in the subscriber list's order.
    subscribers.forEach ([id, line] (Subscriber& subscriber) { subscriber.onDelayLineUpdated (id, line); });
}

void DelayLineList::resetDelayLineParameter (int id, flat::ParameterType type)
{
    if (auto* line = getDelayLine (id))
    {
        line->resetParameter (type);
        notify (id, line);
    }
}

void DelayLineList::setPosition (int id, double bars, bool shouldNotify)
{
    if (auto* line = getDelayLine (id))
    {
        line->setPosition (bars);
        // With shouldNotify false the point changes silently.
        if (shouldNotify)
            notify (id, line);
    }
}

void DelayLineList::setPosition (int id, double bars, flat::ParameterType type, float value)
{
    if (auto* line = getDelayLine (id))
    {
        line->setPosition (bars);
        line->setNormalisedValue (type, value);
        notify (id, line);
    }
}

void DelayLineList::setPosition (int id, double bars, flat::ParameterType type1, float value1,
                                 flat::ParameterType type2, float value2)
{
    if (auto* line = getDelayLine (id))
    {
        line->setPosition (bars);
        line->setNormalisedValue (type1, value1);
        line->setNormalisedValue (type2, value2);
        notify (id, line);
    }
}

void DelayLineList::setTextValue (int id, flat::ParameterType type, const juce::String& text, bool shouldNotify)
{
    if (auto* line = getDelayLine (id))
    {
        line->setTextValue (type, text);
        if (shouldNotify)
            notify (id, line);
    }
}

tovk::Subscription DelayLineList::subscribeToLevelMeter (int id, LevelMeter::Subscriber& subscriber)
{
    if (auto* line = getDelayLine (id))
        return line->subscribeToLevelMeter (subscriber);
    return {};
}

//==============================================================================================
void DelayLineList::notifyUpdatedMainParameter (const MainParameter& parameter)
{
    // Every point is announced before the parameter itself, each with its current pointer.
    for (auto* line : getPoints())
        notify (line->getId(), line);

    subscribers.forEach ([&parameter] (Subscriber& subscriber) { subscriber.mainParameterUpdated (parameter); });

    // The latency follows the parameter's own state here, not the globals read under the mutex.
    if (parameter.getType() == flat::ParameterType_PitchEnabled)
        reportLatency (parameter.isOn() ? pitchLatencySamples.load() : 0);
}

//==============================================================================================
void DelayLineList::prepare (const juce::dsp::ProcessSpec& processSpec, const zorv::ChannelConfiguration& configuration)
{
    // The callback is copied under the mutex and called after releasing it, so it never runs with
    // the mutex held.
    LatencyCallback callback;
    int latency = 0;
    {
        const std::lock_guard lock (mutex);
        preparation.processSpec = processSpec;
        preparation.configuration = configuration;
        // Every prepare, failed or not, bumps the generation, so a point being prepared outside
        // the mutex is prepared again by its adder.
        ++preparation.generation;
        globalParameters = DelayLine::findGlobalParameters (context.getParameters());

        if (preparation.isPrepared())
        {
            // The longest delay the points ask for, and the input channels they read.
            history.setMaximumDelaySamples ((int) std::lround (processSpec.sampleRate * DelayLine::maximumDelayMs / 1000.0));
            // At least one channel even when the configuration lists no inputs or outputs, so
            // neither buffer is zero-channel.
            history.prepare ({ processSpec.sampleRate, processSpec.maximumBlockSize, (juce::uint32) std::max (1, configuration.input.size()) });
            pointOutput.setSize (std::max (1, configuration.output.size()), (int) processSpec.maximumBlockSize);

            for (auto& line : points)
                line->prepare (processSpec.sampleRate, (int) processSpec.maximumBlockSize, configuration);
            // The pitch latency is stored only for a valid rate; an invalid preparation stores 0.
            pitchLatencySamples.store (PitchShifter::getLatencySamplesAt (processSpec.sampleRate));
        }
        else
        {
            pitchLatencySamples.store (0);
            SPDLOG_ERROR ("Cannot prepare the delay points for sample rate {}, block size {}, {} channels",
                          processSpec.sampleRate, processSpec.maximumBlockSize, processSpec.numChannels);
        }

        // Reads the global values now, so a pitch switch already on is reported in the latency.
        latency = getLatencySamples (DelayLine::readGlobalValues (globalParameters));
        callback = latencyCallback;
    }

    if (callback)
        callback (std::max (0, latency));
}

void DelayLineList::process (juce::dsp::AudioBlock<float>& bus, const juce::AudioPlayHead::TimeSignature& timeSignature, double bpm) noexcept
{
    // The mutex is recursive, so the overload called here can lock it again.
    const std::lock_guard lock (mutex);
    process (bus, timeSignature, bpm, DelayLine::readGlobalValues (globalParameters));
}

void DelayLineList::process (juce::dsp::AudioBlock<float>& bus, const juce::AudioPlayHead::TimeSignature& timeSignature, double bpm,
                             const DelayLine::GlobalValues& globals) noexcept
{
    const std::lock_guard lock (mutex);
    const juce::ScopedNoDenormals noDenormals;

    if (! preparation.isPrepared())
    {
        // An unprepared list outputs silence, not the dry input.
        bus.clear();
        return;
    }

    // The history and the points' buffers take one prepared block at a time: a longer bus is
    // rendered piece by piece. Each piece goes into the history before it is overwritten by the
    // points' sum, added in list order.
    const auto numSamples = bus.getNumSamples();
    const auto pieceSize = (size_t) preparation.processSpec.maximumBlockSize;
    // Example: a stereo bus with a one-channel history gives numInputs 1, so the second bus
    // channel never reaches the history.
    const auto numInputs = std::min (bus.getNumChannels(), (size_t) history.getNumChannels());
    const auto numOutputs = std::min (bus.getNumChannels(), (size_t) pointOutput.getNumChannels());

    // Example: 1000 samples with a prepared block of 512 give pieces 0–511 and 512–999 (488
    // samples).
    for (size_t start = 0; start < numSamples; start += pieceSize)
    {
        auto piece = bus.getSubBlock (start, std::min (pieceSize, numSamples - start));
        history.process (juce::dsp::AudioBlock<const float> (piece.getSubsetChannelBlock (0, numInputs)));
        // Cleared after the history copied it, so the piece can accumulate the points' sum.
        piece.clear();

        const auto length = piece.getNumSamples();
        const auto output = juce::dsp::AudioBlock<float> (pointOutput).getSubBlock (0, length);
        // pointOutput is reused by every point; a point returning false adds nothing, and piece
        // channels beyond numOutputs stay silent.
        for (auto& line : points)
            if (line->process (history, output, timeSignature, bpm, globals))
                for (size_t c = 0; c < numOutputs; ++c)
                    juce::FloatVectorOperations::add (piece.getChannelPointer (c), output.getChannelPointer (c), (int) length);
    }
}

void DelayLineList::reset() noexcept
{
    const std::lock_guard lock (mutex);
    history.reset();
    for (auto& line : points)
        line->reset();
}

void DelayLineList::setLatencyCallback (LatencyCallback&& callback)
{
    const std::lock_guard lock (mutex);
    latencyCallback = std::move (callback);
}

void DelayLineList::reportLatency (int latencySamples) const
{
    if (latencyCallback)
        latencyCallback (std::max (0, latencySamples));
}

bool DelayLineList::isPitchSwitchOn (const DelayLine::GlobalValues& globals) noexcept
{
    // The normalised switch value counts as on from 0.5 upward.
    return globals[DelayLine::pitchEnabledBinding] >= 0.5f;
}

int DelayLineList::getLatencySamples (const DelayLine::GlobalValues& globals) const noexcept
{
    // A negative stored value still yields 0.
    return isPitchSwitchOn (globals) ? std::max (0, pitchLatencySamples.load()) : 0;
}

int DelayLineList::getLatencySamples() const
{
    const std::lock_guard lock (mutex);
    // Reads the global values under the mutex, since globalParameters is guarded by it.
    return getLatencySamples (DelayLine::readGlobalValues (globalParameters));
}

bool DelayLineList::isPrepared() const
{
    const std::lock_guard lock (mutex);
    return preparation.isPrepared();
}

std::size_t DelayLineList::getHistoryMemoryBytes() const
{
    const std::lock_guard lock (mutex);
    return history.getMemoryBytes();
}

//==============================================================================================
std::unique_ptr<flat::DelayLineListT> DelayLineList::toFlat() const
{
    // The positions and offsets are copied under the mutex; the saved form (many small
    // allocations) is built after.
    const auto offsets = collectPoints ([] (const DelayLine& line) { return line.getOffsets(); });

    // The record's vector is reserved to the number of points copied above.
    auto record = std::make_unique<flat::DelayLineListT>();
    record->delayLines.reserve (offsets.size());
    for (const auto& pointOffsets : offsets)
        record->delayLines.push_back (DelayLine::toFlat (pointOffsets));
    return record;
}

bool DelayLineList::fromFlat (const flat::DelayLineListT* record)
{
    if (record == nullptr)
        return false;

    Points restored;
    restored.reserve (record->delayLines.size());
    // Records whose fromFlat returns false are skipped, so the list may end up shorter than the
    // record, or empty while still returning true.
    for (const auto& pointRecord : record->delayLines)
    {
        auto line = std::make_unique<DelayLine> (context.getParameters());
        if (line->fromFlat (pointRecord))
            restored.push_back (std::move (line));
    }

    // replaceDelayLines prepares, swaps in and announces the restored points as for any
    // replacement.
    replaceDelayLines (std::move (restored));
    return true;
}
