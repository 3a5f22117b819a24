#pragma once

#include "PointContextMenu.h"

/** The menu of a point on the dual-parameter row: its time and its values of both of the
    row's parameters (applied together, reset together). Sized 160 x 187 by the row. */
class DualParameterContextMenu : public PointContextMenu
{
public:
    DualParameterContextMenu (PluginContext& context, flat::ParameterType firstType, flat::ParameterType secondType,
                              int id);
    ~DualParameterContextMenu() override;
};
