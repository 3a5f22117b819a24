#pragma once

#include "source/plugin/PluginContext.h"
#include "source/plugin/TypedParameter.h"

/** Where the editor's views find the global parameters they bind to. Message thread. */
namespace ParameterLookup
{
/** The context's global parameter of a kind, or null when the context does not list one. */
inline TypedParameter* find (const PluginContext& context, flat::ParameterType type)
{
    return TypedParameter::find (context.getParameters(), type);
}
} // namespace ParameterLookup
