#pragma once

#include "PointContextMenu.h"

/** The menu of a point on a single-parameter row: its time and its value of the row's
    parameter. Sized 160 x 150 by the row. */
class SingleParameterContextMenu : public PointContextMenu
{
public:
    SingleParameterContextMenu (PluginContext& context, flat::ParameterType type, int id);
    ~SingleParameterContextMenu() override;
};
