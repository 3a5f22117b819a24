#pragma once

#include "support/StandInContext.h"
#include "support/TestMessageThread.h"

#include <vector>

namespace quivet::test
{

/** Notes every grid notification after its own subscription's replay. */
struct GridProbe : PluginContext::Subscriber
{
    explicit GridProbe (PluginContext& pluginContext)
    {
        subscribe (pluginContext);
        grids.clear();
    }

    void gridSettingsChanged (const flat::GridSettingsT& settings) override { grids.push_back (settings); }

    std::vector<flat::GridSettingsT> grids;
};

} // namespace quivet::test
