#pragma once

#include "source/gui/components/MenuTextEditor.h"
#include "source/gui/components/TextButton.h"

#include "source/dsp/DelayLineList.h"
#include "source/plugin/PluginContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

/** The call-out panel of one delay point: its delay time in milliseconds, its value of each of
    the row's parameters as text, and "Reset" and "Delete". Return in any field applies every
    field and closes the panel. The panel follows its point live (tempo, time signature and
    point changes rewrite the fields, also while the user types) and closes when the point goes.

    The twins `SingleParameterContextMenu` (one value) and `DualParameterContextMenu` (two)
    only choose the parameters. The row's factory sizes the panel; `ContextMenu` owns it once
    shown. Message thread.
*/
class PointContextMenu : public juce::Component,
                         public PluginContext::Subscriber,
                         public DelayLineList::Subscriber
{
public:
    ~PointContextMenu() override;

    void resized() override;

    void bpmChanged (bool fromHost, double bpm) override;
    void timeSignatureChanged (const juce::AudioPlayHead::TimeSignature& newTimeSignature) override;
    void onDelayLineUpdated (int id, const DelayLine* line) override;

    /** Moves the point to the typed time (with a tempo) and sets the typed values: one
        notification leaves the list, after every field is written. Nothing once the context is
        gone. */
    void apply();
    void resetValues();
    void deletePoint();
    /** Closes the enclosing call-out box (later); nothing outside one. */
    void dismiss();

    /** The typed delay time as bars: the text's leading number of milliseconds (0 without one),
        limited to 0..10 s, the engine's longest delay. None below 1 BPM or for a time signature
        that gives no bar length. */
    static std::optional<double> timeTextToBars (const juce::String& text,
                                                 juce::AudioPlayHead::TimeSignature timeSignature, double bpm);

    /** The time field's text: the position in milliseconds with one decimal; "No bpm" below
        1 BPM. */
    static juce::String barsToTimeText (double bars, juce::AudioPlayHead::TimeSignature timeSignature, double bpm);

    static bool hasTempo (double bpm) noexcept { return bpm >= minimumBpm; }

    static constexpr double minimumBpm = 1.0;
    static constexpr int maximumTextLength = 7;
    static constexpr int width = 160;
    static constexpr int margin = 5;
    static constexpr int rowHeight = 30;
    static constexpr int gap = 8;
    static constexpr int editorWidth = 70;

    /** The height the layout needs for its number of value rows: 149 for one, 187 for two. */
    static int layoutHeight (int numValueRows) noexcept;

    struct ValueRow
    {
        flat::ParameterType type;
        juce::Label label;
        MenuTextEditor editor;
    };

    int getPointId() const noexcept { return id; }

    TextButton deleteButton;
    TextButton resetButton;
    juce::Label timeLabel;
    MenuTextEditor timeEditor;
    std::vector<std::unique_ptr<ValueRow>> valueRows;

protected:
    /** types: the row's parameters, first first. Subscribes to the context (the tempo and time
        signature first), then to the point list (the point's fields). */
    PointContextMenu (PluginContext& context, std::vector<flat::ParameterType> types, int id);

private:
    void updateTimeField();
    static void styleLabel (juce::Label& label);

    PluginContext& context;
    const int id;
    juce::AudioPlayHead::TimeSignature timeSignature { 4, 4 };
    double bpm = 120.0;
    double position = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PointContextMenu)
};
