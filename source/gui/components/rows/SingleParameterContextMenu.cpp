/*
 * Hands the shared point menu a one-element parameter list and the point id.
 */
#include "SingleParameterContextMenu.h"

SingleParameterContextMenu::SingleParameterContextMenu (PluginContext& pluginContext, flat::ParameterType type, int pointId)
    : PointContextMenu (pluginContext, { type }, pointId)
{
}

SingleParameterContextMenu::~SingleParameterContextMenu() = default;
