#pragma once

#include "DelayLinePoint.h"
#include "ParameterRowBase.h"

#include "source/dsp/DelayLineList.h"

#include <memory>
#include <vector>

/** A timeline lane for one per-point parameter: one handle per delay point, at the point's
    position and its value of the row's parameter, kept in step with the point list; the
    handles' gestures become list operations; the row greys out while its feature is switched
    off. Lane painting, creating points by a click, snapping and drag arithmetic come from
    `ParameterRowBase`. Message thread.
*/
class SingleParameterRow : public ParameterRowBase,
                           public DelayLineList::Subscriber
{
public:
    /** Subscribes to the point list (its replay makes the handles and sets the enablement),
        then again to the context, so that its replay reaches this row's overrides. */
    SingleParameterRow (PluginContext& context, flat::ParameterType type, flat::ParameterType enableType, Labels labels,
                        juce::Colour colour, int valueSteps);
    ~SingleParameterRow() override;

    void resized() override;

    bool hasParameter (const zorv::ChannelConfiguration& configuration) const override;
    void createPoint (double bars, float normalisedValue) override;

    void onDelayLineUpdated (int id, const DelayLine* line) override;
    void mainParameterUpdated (const MainParameter& parameter) override;

    DelayLinePoint* findPoint (int id) const;
    const std::vector<std::unique_ptr<DelayLinePoint>>& getHandles() const noexcept { return handles; }

    flat::ParameterType getType() const noexcept { return type; }
    flat::ParameterType getEnableType() const noexcept { return enableType; }
    juce::Colour getColour() const noexcept { return colour; }

    static constexpr int handleSize = 32;
    static constexpr int menuWidth = 160;
    static constexpr int menuHeight = 150;

private:
    const flat::ParameterType type;
    const flat::ParameterType enableType;
    std::vector<std::unique_ptr<DelayLinePoint>> handles; // creation order, the newest on top
    const juce::Colour colour;
};
