/*
 * Keeps one record per delay point, made of two DelayLinePoint handles and a ConnectorLine, and
 * updates it from point-list notifications. onDelayLineUpdated creates a record the first time an
 * id is seen and wires each part's drag, double-click and menu callbacks back into the row. On
 * every update it stores the point's position and both normalised values, then calls resized to
 * place everything. resized places each handle by its clamped value and then stretches the
 * connector between the two handles' centres, so the handles must be placed first. Handle drags go
 * through the base's dragPoint for one parameter, and connector drags go through dragConnector for
 * both.
 */
#include "DualParameterRow.h"

#include "DualParameterContextMenu.h"

#include "source/gui/components/Palette.h"

#include "source/plugin/MainParameter.h"
#include "source/plugin/TypedParameter.h"

#include <algorithm>

//==============================================================================================
DualParameterRow::ConnectorLine::ConnectorLine (int pointId, DelayLineList* pointList)
    : DelayLinePointBase (pointId, pointList)
{
    // The bar is darker unless hovered, so a repaint is needed whenever the mouse enters or
    // leaves.
    setRepaintsOnMouseActivity (true);
}

DualParameterRow::ConnectorLine::~ConnectorLine() = default;

void DualParameterRow::ConnectorLine::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();

    // The lane's background, so that its lines do not show through the strip.
    g.setColour (Palette::timelineBackground);
    g.fillRect (bounds);

    if (isEnabled())
    {
        // Drawn 0.2 darker at rest and in full colour while the mouse is over the connector or any
        // child of it.
        const auto darken = isMouseOver (true) ? 0.0f : 0.2f;
        // The gradient runs from the first handle's colour at the top to the second's at the
        // bottom, over the connector's height.
        g.setGradientFill (juce::ColourGradient (Palette::lowPassYellow.darker (darken), 0.0f, 0.0f,
                                                 Palette::hiPassViolet.darker (darken), 0.0f,
                                                 (float) (bounds.getY() + bounds.getHeight()), false));
    }
    else
    {
        g.setColour (Palette::disabledGrey);
    }

    // A thin vertical bar over the full height, starting barOffset left of the integer centre and
    // barWidth wide.
    g.fillRect (juce::Rectangle<float> ((float) (bounds.getX() + bounds.getWidth() / 2) - barOffset, (float) bounds.getY(),
                                        barWidth, (float) bounds.getHeight()));
}

//==============================================================================================
DualParameterRow::DualParameterRow (PluginContext& pluginContext, flat::ParameterType first, flat::ParameterType second,
                                    flat::ParameterType enable, Labels axisLabels, int numValueSteps)
    : ParameterRowBase (std::move (axisLabels), pluginContext, numValueSteps),
      firstType (first),
      secondType (second),
      enableType (enable)
{
    // Every point change arrives through this subscription in onDelayLineUpdated, which creates,
    // updates or removes the handles.
    DelayLineList::Subscriber::subscribe (context.getDelayLineList());
    PluginContext::Subscriber::subscribe (context);
}

DualParameterRow::~DualParameterRow()
{
    // The handles first, then the list subscription, then the base's members.
    records.clear();
}

bool DualParameterRow::hasParameter (const zorv::ChannelConfiguration& configuration) const
{
    // The row is wanted when the configuration offers either parameter, not only when it offers
    // both.
    return TypedParameter::isAvailableFor (firstType, configuration) || TypedParameter::isAvailableFor (secondType, configuration);
}

void DualParameterRow::createPoint (double bars, float)
{
    context.getDelayLineList().createDelayLine (bars);
}

DualParameterRow::PointRecord* DualParameterRow::findRecord (int id) const
{
    // Linear search in creation order; the first record with the id is returned.
    for (const auto& record : records)
        if (record->first->getId() == id)
            return record.get();
    return nullptr;
}

std::unique_ptr<juce::Component> DualParameterRow::makeMenu (int id)
{
    auto menu = std::make_unique<DualParameterContextMenu> (context, firstType, secondType, id);
    // The height comes from the shared menu layout for two parameter lines.
    menu->setSize (menuWidth, PointContextMenu::layoutHeight (2));
    return menu;
}

void DualParameterRow::onDelayLineUpdated (int id, const DelayLine* line)
{
    // A null line means the point no longer exists.
    if (line == nullptr)
    {
        // Out of the vector first, then destroyed: a handle may be the one whose press removed
        // the point.
        std::vector<std::unique_ptr<PointRecord>> removed;
        for (auto it = records.begin(); it != records.end();)
        {
            if ((*it)->first->getId() == id)
            {
                removed.push_back (std::move (*it));
                it = records.erase (it);
            }
            else
            {
                ++it;
            }
        }
        // The handles are destroyed here, after the loop is done with the vector.
        removed.clear();
        resized();
        return;
    }

    auto* record = findRecord (id);
    if (record == nullptr)
    {
        auto& list = context.getDelayLineList();
        auto made = std::make_unique<PointRecord>();
        // Clip indication is given only to a volume parameter; both handles and the connector
        // share the point's id.
        made->first = std::make_unique<DelayLinePoint> (id, Palette::lowPassYellow, &list, firstType == flat::ParameterType_Volume);
        made->second = std::make_unique<DelayLinePoint> (id, Palette::hiPassViolet, &list, secondType == flat::ParameterType_Volume);
        made->connector = std::make_unique<ConnectorLine> (id, &list);

        // Makes a drag callback bound to one parameter type, so each handle moves only its own
        // value.
        const auto drag = [this] (flat::ParameterType type)
        {
            return [this, type] (int pointId, juce::Rectangle<int> bounds, const juce::MouseEvent& e, bool precision)
            { dragPoint (pointId, bounds, e, precision, type); };
        };
        made->first->setOnDrag (drag (firstType));
        made->second->setOnDrag (drag (secondType));
        made->connector->setOnDrag ([this] (int pointId, juce::Rectangle<int> bounds, const juce::MouseEvent& e, bool precision)
                                    { dragConnector (pointId, bounds, e, precision); });

        // Double-clicking a handle resets only its own parameter; the connector resets both, first
        // and then second.
        made->first->setOnDoubleClick ([this] (int pointId) { context.getDelayLineList().resetDelayLineParameter (pointId, firstType); });
        made->second->setOnDoubleClick ([this] (int pointId) { context.getDelayLineList().resetDelayLineParameter (pointId, secondType); });
        made->connector->setOnDoubleClick ([this] (int pointId)
        {
            context.getDelayLineList().resetDelayLineParameter (pointId, firstType);
            context.getDelayLineList().resetDelayLineParameter (pointId, secondType);
        });

        // All three parts open the same two-parameter menu for the point.
        const auto factory = [this] (int pointId) { return makeMenu (pointId); };
        made->first->setContextMenuFactory (factory);
        made->second->setContextMenuFactory (factory);
        made->connector->setContextMenuFactory (factory);

        // The pointer is taken before the move; the record keeps its address because the vector
        // holds it through a unique_ptr.
        record = made.get();
        records.push_back (std::move (made));
        // The handles above the connector, the second handle on top.
        addAndMakeVisible (*record->connector);
        addAndMakeVisible (*record->first);
        addAndMakeVisible (*record->second);
    }

    // Runs for new and existing records alike: both handles take the point's time, and each takes
    // its own parameter's value, unclamped.
    record->first->setPosition (line->getPosition(), line->getNormalisedValue (firstType));
    record->second->setPosition (line->getPosition(), line->getNormalisedValue (secondType));
    // Lays out the whole row, since moved handles also move their connector.
    resized();
}

void DualParameterRow::mainParameterUpdated (const MainParameter& parameter)
{
    // An enable value of 0.5 or above enables the row and one below disables it; other parameters
    // are ignored.
    if (parameter.getType() == enableType)
        setEnabled (parameter.getValue() >= 0.5f);
}

//==============================================================================================
juce::Rectangle<int> DualParameterRow::placeConnector (juce::Rectangle<int> a, juce::Rectangle<int> b) noexcept
{
    // Uses the vertical centres of both handles: 33 px handles at y 10 and y 70 give a connector
    // from 26 to 86, 60 px high.
    const auto top = a.getY() + a.getHeight() / 2;
    const auto bottom = b.getY() + b.getHeight() / 2;
    // The left edge is 6 px left of the first handle's centre, so the 13 px connector straddles
    // it; a handle at x 100 gives centre 116 and left edge 110.
    return { a.getX() + a.getWidth() / 2 - 6, top, connectorWidth, std::max (0, bottom - top) };
}

void DualParameterRow::resized()
{
    const auto barWidth = getBarWidth();
    for (auto& record : records)
    {
        // Placed by the clamped value, so a value beyond the row centres its handle on the row's
        // edge, where it draws a caret.
        for (auto* handle : { record->first.get(), record->second.get() })
            handle->setBounds (placeHandle (handle->getPosition(), handle->getClampedValue(), getHeight(),
                                                                barWidth, handleSize));
        // Uses the bounds just set, so the connector follows its handles in the same pass.
        record->connector->setBounds (placeConnector (record->first->getBounds(), record->second->getBounds()));
    }
}

//==============================================================================================
std::pair<double, double> DualParameterRow::pushInside (double top, double bottom, double height) noexcept
{
    // Shifts the whole bar instead of cutting one end off: top -10 and bottom 50 in a 100 px row
    // become 0 and 60.
    if (top < 0.0)
    {
        bottom = bottom - top;
        top = 0.0;
    }
    // The same at the bottom: 40 and 120 become 20 and 100.
    if (bottom > height)
    {
        top = top - (bottom - height);
        bottom = height;
    }
    return { top, bottom };
}

void DualParameterRow::dragConnector (int id, juce::Rectangle<int> b, const juce::MouseEvent& e, bool precision)
{
    const auto factor = dragFactor (precision);
    // The time is found as for a handle drag, from the connector's bounds at the press.
    const auto bars = dragTime (b, e.getDistanceFromDragStartX(), factor);

    // Both ends get the same vertical offset; each end is snapped on its own, and then the pair is
    // pushed back inside the row.
    const auto dy = e.getDistanceFromDragStartY() * factor;
    const auto [top, bottom] = pushInside (snapValue (b.getY() + dy), snapValue (b.getY() + b.getHeight() + dy), getHeight());
    const auto height = (double) getHeight();

    // The top becomes the first value and the bottom the second. With no value steps, a bar from
    // 20 to 60 in a 100 px row dragged up 30 px ends at 0 and 40, giving 1.0 and 0.6.
    context.getDelayLineList().setPosition (id, bars, firstType, static_cast<float> (1.0 - top / height), secondType,
                                            static_cast<float> (1.0 - bottom / height));
}
