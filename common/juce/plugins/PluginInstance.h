#pragma once

namespace zorv
{

/** Counts a live plug-in instance in and logs the count and the host running it. */
void registerPluginInstance();

/** Counts a plug-in instance out and logs how many are left. */
void unregisterPluginInstance();

/** The number of live plug-in instances in this process. */
int getPluginInstanceCount() noexcept;

} // namespace zorv
