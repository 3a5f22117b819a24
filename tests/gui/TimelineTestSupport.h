#pragma once

#include "GuiTestSupport.h"

#include "plugin/HostedProcessor.h"

#include "source/gui/components/rows/SingleParameterRow.h"

#include "source/dsp/DelayLineList.h"
#include "source/plugin/ParameterFacts.h"
#include "source/plugin/SettingsValues.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace quivet::test
{

/** A press at a point, then drags relative to it, then the release: each event as the framework
    builds it (the buttons held in the modifiers of the press and the drags). */
struct Gesture
{
    Gesture (juce::Component& c, juce::Point<float> at, juce::ModifierKeys pressMods) : target (c), start (at), mods (pressMods) {}

    void press() { target.mouseDown (mouseEvent (target, start, mods, start)); }

    void dragBy (float dx, float dy, juce::ModifierKeys dragMods)
    {
        target.mouseDrag (mouseEvent (target, start + juce::Point<float> (dx, dy), dragMods, start));
    }

    void dragBy (float dx, float dy) { dragBy (dx, dy, mods); }

    void releaseAt (float dx, float dy)
    {
        const auto at = start + juce::Point<float> (dx, dy);
        target.mouseUp (mouseEvent (target, at, mods, start));
    }

    juce::Component& target;
    juce::Point<float> start;
    juce::ModifierKeys mods;
};

inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys altLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };
inline const juce::ModifierKeys commandLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier };
inline const juce::ModifierKeys ctrlRight { juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier };

/** A single-parameter row labelled and stepped as the grid builds it for its kind, 1260 x 140.
    Message thread. */
inline std::unique_ptr<SingleParameterRow> makeSingleRow (PluginContext& context, flat::ParameterType type,
                                                         flat::ParameterType enableType, juce::Colour colour)
{
    const auto& facts = ParameterFacts::of (type);
    auto row = std::make_unique<SingleParameterRow> (context, type, enableType,
                                                     ParameterRowBase::Labels { facts.rowLabels[0], facts.rowLabels[1], facts.rowLabels[2] },
                                                     colour, facts.rowValueSteps);
    row->setBounds (0, 0, 1260, 140);
    return row;
}

/** A processor as the editor finds it: built as a host builds it, its default state in place,
    then the points replaced as the test asks. Views are built, used and destroyed on the
    message thread, before the processor goes. */
class EditorContext
{
public:
    EditorContext() { settle(); }

    MainPluginProcessor& operator*() const noexcept { return *hosted; }
    MainPluginProcessor* operator->() const noexcept { return &*hosted; }
    HostedProcessor& host() noexcept { return hosted; }

    DelayLineList& list() const { return hosted->getDelayLineList(); }

    /** Message thread. */
    void setSnap (bool on) const { hosted->getSettingsValues().snapToGrid = on; }

    /** Replaces the points; returns their ids. */
    std::vector<int> setPoints (std::vector<double> positionsBars)
    {
        hosted.setPoints (std::move (positionsBars));
        std::vector<int> ids;
        runOnMessageThread ([&] { ids = list().getIds(); });
        return ids;
    }

    /** Host sync off and the own tempo, delivered. */
    void useOwnTempo (double bpm)
    {
        runOnMessageThread ([&]
        {
            hosted->setHostSyncEnabled (false, nullptr);
            hosted->setBpm (bpm, false, nullptr);
        });
        settle();
    }

private:
    HostedProcessor hosted;
};

} // namespace quivet::test
