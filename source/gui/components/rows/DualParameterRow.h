#pragma once

#include "DelayLinePoint.h"
#include "DelayLinePointBase.h"
#include "ParameterRowBase.h"

#include "source/dsp/DelayLineList.h"

#include <memory>
#include <utility>
#include <vector>

/** A timeline lane showing two parameters of every delay point (the filters: low-pass first,
    hi-pass second): two handles per point at the same time, joined by a connector that moves
    both values together when dragged. Otherwise as `SingleParameterRow`. Message thread.
*/
class DualParameterRow : public ParameterRowBase,
                         public DelayLineList::Subscriber
{
public:
    /** The thin bar between a point's two handles; its gestures, tooltip and menu are those of
        any handle, its drag moves both values by the same amount. */
    class ConnectorLine : public DelayLinePointBase
    {
    public:
        ConnectorLine (int id, DelayLineList* list);
        ~ConnectorLine() override;

        void paint (juce::Graphics& g) override;

        /** The bar's centre offset and width: about 1.2 px centred on the connector. */
        static constexpr float barOffset = 0.045049600303173065f;
        static constexpr float barWidth = 1.1934900283813477f;
    };

    struct PointRecord
    {
        // Destroyed connector first, then the second handle, then the first.
        std::unique_ptr<DelayLinePoint> first;
        std::unique_ptr<DelayLinePoint> second;
        std::unique_ptr<ConnectorLine> connector;
    };

    DualParameterRow (PluginContext& context, flat::ParameterType firstType, flat::ParameterType secondType,
                      flat::ParameterType enableType, Labels labels, int valueSteps);
    ~DualParameterRow() override;

    void resized() override;

    bool hasParameter (const zorv::ChannelConfiguration& configuration) const override;
    /** A point with every value at its default, whatever the click's height. */
    void createPoint (double bars, float normalisedValue) override;

    void onDelayLineUpdated (int id, const DelayLine* line) override;
    void mainParameterUpdated (const MainParameter& parameter) override;

    PointRecord* findRecord (int id) const;
    const std::vector<std::unique_ptr<PointRecord>>& getRecords() const noexcept { return records; }

    /** The connector's drag: both values by the same amount, the bar pushed back inside the
        row with its length kept. */
    void dragConnector (int id, juce::Rectangle<int> boundsAtMouseDown, const juce::MouseEvent& e, bool precision);

    /** Moves a bar from top to bottom (row pixels) inside 0..height, keeping its length. */
    static std::pair<double, double> pushInside (double top, double bottom, double height) noexcept;

    /** The connector's bounds between the centres of the first and second handles; zero high
        when the second lies above the first. */
    static juce::Rectangle<int> placeConnector (juce::Rectangle<int> first, juce::Rectangle<int> second) noexcept;

    flat::ParameterType getFirstType() const noexcept { return firstType; }
    flat::ParameterType getSecondType() const noexcept { return secondType; }

    static constexpr int handleSize = 33;
    static constexpr int connectorWidth = 13;
    static constexpr int menuWidth = 160;

private:
    std::unique_ptr<juce::Component> makeMenu (int id);

    const flat::ParameterType firstType;
    const flat::ParameterType secondType;
    const flat::ParameterType enableType;
    std::vector<std::unique_ptr<PointRecord>> records; // creation order
};
