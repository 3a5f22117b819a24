#pragma once

#include "PluginState_generated.h"

#include "source/dsp/DelayLineList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

class MainPluginProcessor;

/** Saves and restores the state of one processor, and puts it back into its default state.

    Hosts call save and restore on their own thread (on Linux never JUCE's message thread), may
    restore and save back to back (copying an instance, saving a freshly loaded project), and
    render offline at once. So every operation runs on the calling thread, one at a time under
    the manager's lock, in the order the host makes them, and waits for nothing: everything a
    restore or a reset brings (the parameters, the points, the tempo and host sync, tooltips,
    grid and timeline, snap, the preferred layouts) is in its one place before the call returns,
    so the next block renders it, the next save writes it, and a later change by anyone (the
    user, the next restore) simply replaces it. Nothing is left queued that could bring an older
    value back. Subscribers (the editor) hear of every change on the message thread.

    Locks: the manager's lock comes first; inside it the processor's audio lock (a change of the
    running layout re-prepares under it) and the list's, the context's and the channel
    configuration's own locks. The audio thread never takes it.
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

private:
    using Announcements = juce::Array<juce::AudioProcessorParameter*>;

    void restoreLocked (flat::PluginStateT* state, Announcements& changed);
    DelayLineList::Points makeDefaultPoints() const;
    void resetLocked (Announcements& changed);
    void resetParametersLocked (Announcements& changed);
    void setParameterLocked (juce::RangedAudioParameter& parameter, float normalisedValue, Announcements& changed);
    static void announce (const Announcements& changed);

    MainPluginProcessor& processor;
    std::recursive_mutex mutex; // one operation at a time (recursive: a parameter's callback may
                                // run inside a restore on the message thread)

    JUCE_LEAK_DETECTOR (PluginStateManager)
};
