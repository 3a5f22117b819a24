#pragma once

#include "PluginState_generated.h"

#include "source/dsp/DelayLineList.h"

#include "common/juce/MessageThreadExecutor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <mutex>
#include <optional>

class MainPluginProcessor;

/** Saves and restores the state of one processor, and puts it back into its default state.

    Hosts call save and restore on their own thread (on Linux never JUCE's message thread), may
    restore and save back to back (copying an instance, saving a freshly loaded project), and
    render offline at once. So every operation runs on the calling thread, one at a time under
    the manager's lock, in the order the host makes them, and waits for nothing:
    - the parameters, the audio thread's tempo and host-sync atomics and the points take their
      new values before restore returns: the next block renders them and the next save writes
      them (the points go in by one swap, so a save never holds part of a set);
    - what may only change on the message thread (the context's tempo, host sync, tooltips,
      grid and timeline, the snap setting, the preferred channel layouts) is kept as the pending
      settings and applied there at the next turn (at once on the message thread). A later
      restore or reset overlays the pending settings part by part, so they land as if each call
      had been applied in turn; a save made meanwhile writes them in place of what they replace.
    Subscribers (the editor) hear of every change on the message thread.

    Locks: the manager's lock comes first; inside it the list's, the context's and the channel
    configuration's small locks and, on the message thread, the processor's audio lock. The
    audio thread never takes it.
*/
class PluginStateManager
{
public:
    explicit PluginStateManager (MainPluginProcessor& owner);
    ~PluginStateManager();

    PluginStateManager (const PluginStateManager&) = delete;
    PluginStateManager& operator= (const PluginStateManager&) = delete;

    /** Appends one state buffer to the destination. Any thread. */
    void save (juce::MemoryBlock& destination);

    /** Restores from a buffer, each part on its own, logging what is missing; the default
        state when the buffer is unusable or holds no preset. Size 0 or below changes nothing.
        Any thread. */
    void restore (const void* data, int sizeInBytes);

    /** Four points at 0.25, 0.5, 0.75 and 1 bar, snap to grid on, every parameter at its
        default (dry/wet 50); the context and the channel layouts stay. Any thread. */
    void resetToDefaultState();

    /** The default state while the processor is being built: nothing else can see it yet. */
    void putDefaultStateInPlace();

    /** Drops the pending settings and anything queued for the message thread. The processor's
        destructor calls it while the message thread is held. */
    void stop();

private:
    /** What restores and resets left for the message thread; an absent part leaves that setting
        as it is. */
    struct PendingSettings
    {
        std::optional<bool> snapToGrid;
        std::unique_ptr<flat::UserSettingsT> userSettings; ///< tempo, host sync, tooltips
        std::unique_ptr<flat::GridSettingsT> gridSettings;
        std::unique_ptr<flat::TimelineSettingsT> timelineSettings;
        std::unique_ptr<flat::PluginChannelConfigurationT> channelConfiguration;

        bool isEmpty() const noexcept;
    };

    using Announcements = juce::Array<juce::AudioProcessorParameter*>;

    void restoreLocked (flat::PluginStateT* state, Announcements& changed);
    DelayLineList::Points makeDefaultPoints() const;
    void resetLocked (Announcements& changed);
    void resetParametersLocked (Announcements& changed);
    void setParameterLocked (juce::RangedAudioParameter& parameter, float normalisedValue, Announcements& changed);
    /** Applies the pending settings now on the message thread, else asks the message thread to. */
    void schedulePendingLocked();
    void applyPending();
    void applyPendingLocked();
    static void announce (const Announcements& changed);

    MainPluginProcessor& processor;
    std::recursive_mutex mutex; // one operation at a time; guards pending (recursive: a parameter's
                                // callback may run inside a restore on the message thread)
    PendingSettings pending;
    bool applicationQueued = false; // guarded by the mutex

    // Last, so that it goes first: queued applications use everything above.
    std::unique_ptr<zorv::MessageThreadExecutor> messageThread;

    JUCE_LEAK_DETECTOR (PluginStateManager)
};
