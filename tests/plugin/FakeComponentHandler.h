#pragma once

#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The SDK's interfaces are COM-style: no virtual destructors by design.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

namespace quivet::test
{

/** A host's component handler as a VST3 host hands it to the plug-in: it counts the references
    taken on it and keeps every restart it is asked for, with the thread that asked and what the
    test reads at that moment (the plug-in's latency, say). */
class FakeComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    struct Restart
    {
        Steinberg::int32 flags;
        std::thread::id thread;
        int observed; ///< what observe() gave during the call
    };

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** object) override
    {
        if (std::memcmp (requested, Steinberg::Vst::IComponentHandler_iid, sizeof (Steinberg::TUID)) == 0
            || std::memcmp (requested, Steinberg::FUnknown_iid, sizeof (Steinberg::TUID)) == 0)
        {
            addRef();
            *object = this;
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override
    {
        {
            const std::lock_guard lock (mutex);
            restarts.push_back ({ flags, std::this_thread::get_id(), observe ? observe() : 0 });
        }
        if (onRestart)
            onRestart();
        return answer;
    }

    std::vector<Restart> getRestarts() const
    {
        const std::lock_guard lock (mutex);
        return restarts;
    }

    /** References held on this beyond the test's own. */
    int referencesTaken() const { return references.load() - 1; }

    std::function<int()> observe;     ///< read during each restart
    std::function<void()> onRestart;  ///< what the host does in answer, before it returns
    Steinberg::tresult answer = Steinberg::kResultOk;

private:
    std::atomic<int> references { 1 };
    mutable std::mutex mutex;
    std::vector<Restart> restarts;
};

/** An object a host might hand over that answers for no component handler. */
class FakeUnknown final : public Steinberg::FUnknown
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    std::atomic<int> references { 1 };
};

} // namespace quivet::test

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
