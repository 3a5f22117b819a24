#pragma once

#include <mutex>

namespace Steinberg
{
class FUnknown;
namespace Vst
{
class IComponentHandler;
}
} // namespace Steinberg

/** The host's VST3 component handler, as the wrapper hands it over, held with a reference of our
    own until another one (or none) replaces it or this goes.

    The wrapper reports what changes in the plug-in through the handler on JUCE's message thread
    only; from any other thread it queues the report. What a host must learn before one of its own
    calls returns (a latency that an activation changed) is told here instead, on the host's
    thread.

    Threads: set from the host's set-up thread, told from any thread but the audio thread; a small
    lock guards the pointer, and no lock is held while the host answers, so that the host may call
    back into the plug-in meanwhile. */
class HostComponentHandler
{
public:
    HostComponentHandler() = default;
    ~HostComponentHandler();

    HostComponentHandler (const HostComponentHandler&) = delete;
    HostComponentHandler& operator= (const HostComponentHandler&) = delete;

    /** The object the host gave as its handler; null, or an object that is no component handler,
        leaves none. */
    void set (Steinberg::FUnknown* host);

    bool isSet() const;

    /** Asks the host to read the latency again (a restart for a changed latency). False without a
        handler or when the host refuses. */
    bool tellLatencyChanged();

private:
    /** The handler with a reference for the caller, or null. */
    Steinberg::Vst::IComponentHandler* acquire() const;

    mutable std::mutex mutex;
    Steinberg::Vst::IComponentHandler* handler = nullptr; // mutex; one reference of ours
};
