#include "HostComponentHandler.h"

#include <juce_core/juce_core.h>

// The SDK's interfaces are COM-style: no virtual destructors by design.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

HostComponentHandler::~HostComponentHandler()
{
    set (nullptr);
}

void HostComponentHandler::set (Steinberg::FUnknown* host)
{
    // Asked for by its interface id, as the host's object may answer for several interfaces; the
    // answer comes with a reference, which is ours until the next set.
    Steinberg::Vst::IComponentHandler* found = nullptr;
    if (host != nullptr
        && host->queryInterface (Steinberg::Vst::IComponentHandler_iid, reinterpret_cast<void**> (&found)) != Steinberg::kResultOk)
        found = nullptr;

    Steinberg::Vst::IComponentHandler* previous = nullptr;
    {
        const std::lock_guard lock (mutex);
        previous = handler;
        handler = found;
    }

    // Outside the lock: the last release may run the host's own clean-up.
    if (previous != nullptr)
        previous->release();
}

bool HostComponentHandler::isSet() const
{
    const std::lock_guard lock (mutex);
    return handler != nullptr;
}

Steinberg::Vst::IComponentHandler* HostComponentHandler::acquire() const
{
    const std::lock_guard lock (mutex);
    if (handler != nullptr)
        handler->addRef();
    return handler;
}

bool HostComponentHandler::tellLatencyChanged()
{
    auto* current = acquire();
    if (current == nullptr)
        return false;

    const auto result = current->restartComponent (Steinberg::Vst::kLatencyChanged);
    current->release();
    return result == Steinberg::kResultOk;
}
