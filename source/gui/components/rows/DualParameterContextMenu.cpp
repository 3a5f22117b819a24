/*
 * Builds the point menu of the dual-parameter row by passing both parameter types, in order, to
 * the shared point menu.
 */
#include "DualParameterContextMenu.h"

DualParameterContextMenu::DualParameterContextMenu (PluginContext& pluginContext, flat::ParameterType firstType,
                                                    flat::ParameterType secondType, int pointId)
    : PointContextMenu (pluginContext, { firstType, secondType }, pointId)
{
}

DualParameterContextMenu::~DualParameterContextMenu() = default;
