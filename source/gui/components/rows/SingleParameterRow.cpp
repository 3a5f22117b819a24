/*
 * Keeps one DelayLinePoint handle on this lane for each point in the delay list. List updates
 * create, move or remove handles. Each handle's drag, double-click and context menu call back into
 * the base's drag arithmetic or into the list, passing the row's type. resized places every handle
 * from its stored position and clamped value. A main parameter switches the whole row on or off.
 */
#include "SingleParameterRow.h"

#include "SingleParameterContextMenu.h"

#include "source/plugin/MainParameter.h"
#include "source/plugin/TypedParameter.h"

SingleParameterRow::SingleParameterRow (PluginContext& pluginContext, flat::ParameterType parameterType,
                                        flat::ParameterType enableParameterType, Labels axisLabels,
                                        juce::Colour handleColour, int numValueSteps)
    : ParameterRowBase (std::move (axisLabels), pluginContext, numValueSteps),
      type (parameterType),
      enableType (enableParameterType),
      colour (handleColour)
{
    DelayLineList::Subscriber::subscribe (context.getDelayLineList());
    PluginContext::Subscriber::subscribe (context);
}

SingleParameterRow::~SingleParameterRow()
{
    // The handles first, then the list subscription, then the base's members.
    handles.clear();
}

bool SingleParameterRow::hasParameter (const zorv::ChannelConfiguration& configuration) const
{
    return TypedParameter::isAvailableFor (type, configuration);
}

void SingleParameterRow::createPoint (double bars, float normalisedValue)
{
    context.getDelayLineList().createDelayLine (type, bars, normalisedValue);
}

DelayLinePoint* SingleParameterRow::findPoint (int id) const
{
    // Linear search; returns null when no handle carries the id.
    for (const auto& handle : handles)
        if (handle->getId() == id)
            return handle.get();
    return nullptr;
}

void SingleParameterRow::onDelayLineUpdated (int id, const DelayLine* line)
{
    // A null line means the point with this id is gone.
    if (line == nullptr)
    {
        // Out of the vector first, then destroyed: the handle may be the one whose press
        // removed the point.
        std::vector<std::unique_ptr<DelayLinePoint>> removed;
        // Takes out every handle with the id, not only the first.
        for (auto it = handles.begin(); it != handles.end();)
        {
            if ((*it)->getId() == id)
            {
                removed.push_back (std::move (*it));
                it = handles.erase (it);
            }
            else
            {
                ++it;
            }
        }
        // The removed handles are destroyed only here, after the loop has finished with the
        // vector.
        removed.clear();
        resized();
        return;
    }

    // The first report for an id creates its handle.
    auto* handle = findPoint (id);
    if (handle == nullptr)
    {
        auto& list = context.getDelayLineList();
        auto made = std::make_unique<DelayLinePoint> (id, colour, &list, type == flat::ParameterType_Volume);
        // The lambdas capture this; each passes the row's parameter type along with the point id.
        made->setOnDrag ([this] (int pointId, juce::Rectangle<int> bounds, const juce::MouseEvent& e, bool precision)
                         { dragPoint (pointId, bounds, e, precision, type); });
        made->setOnDoubleClick ([this] (int pointId) { context.getDelayLineList().resetDelayLineParameter (pointId, type); });
        made->setContextMenuFactory ([this] (int pointId) -> std::unique_ptr<juce::Component>
        {
            auto menu = std::make_unique<SingleParameterContextMenu> (context, type, pointId);
            // Fixed size from this row's constants, which fits the one value row.
            menu->setSize (menuWidth, menuHeight);
            return menu;
        });

        handle = made.get();
        handles.push_back (std::move (made));
        addAndMakeVisible (*handle);
    }

    // The handle stores the position and value, and resized turns them into bounds.
    handle->setPosition (line->getPosition(), line->getNormalisedValue (type));
    resized();
}

void SingleParameterRow::mainParameterUpdated (const MainParameter& parameter)
{
    // A value of 0.5 or more enables the row, so 1 enables it and 0 greys it out.
    if (parameter.getType() == enableType)
        setEnabled (parameter.getValue() >= 0.5f);
}

void SingleParameterRow::resized()
{
    const auto barWidth = getBarWidth();
    for (auto& handle : handles)
        handle->setBounds (placeHandle (handle->getPosition(), handle->getClampedValue(), getHeight(), barWidth, handleSize));
}
