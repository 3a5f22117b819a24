/*
 * Builds the call-out panel for one delay point: a time field in milliseconds, one labelled value
 * field per parameter type, and Reset and Delete buttons, stacked top to bottom. The context
 * subscription supplies bpm and time signature, and the point-list subscription supplies the
 * position and value texts; each of these updates rewrites the time field through updateTimeField.
 * Return in any field runs apply and then dismiss. apply turns the typed milliseconds back into
 * bars and writes every value as text into the list. Reset and Delete act on the list and then
 * close the enclosing call-out box.
 */
#include "PointContextMenu.h"

#include "source/gui/components/DelayLookAndFeel.h"
#include "source/gui/components/Fonts.h"
#include "source/gui/components/Palette.h"

#include "source/dsp/DelayLine.h"
#include "source/plugin/TypedParameter.h"

#include <cmath>

PointContextMenu::PointContextMenu (PluginContext& pluginContext, std::vector<flat::ParameterType> types, int pointId)
    : context (pluginContext),
      id (pointId)
{
    // The destructor sets this back to null.
    setLookAndFeel (&DelayLookAndFeel::getShared());

    deleteButton.setName ("Delete");
    deleteButton.setButtonText ("Delete");
    deleteButton.onClick = [this] { deletePoint(); };
    addAndMakeVisible (deleteButton);

    resetButton.setName ("Reset");
    resetButton.setButtonText ("Reset");
    resetButton.onClick = [this] { resetValues(); };
    addAndMakeVisible (resetButton);

    timeLabel.setText ("Time (ms)", juce::dontSendNotification);
    styleLabel (timeLabel);
    addAndMakeVisible (timeLabel);

    // Shared by the time editor and every value editor, so Return in any field commits all fields.
    const auto applyAndDismiss = [this]
    {
        apply();
        dismiss();
    };

    timeEditor.editor.onReturnKey = applyAndDismiss;
    timeEditor.editor.setSelectAllWhenFocused (true);
    // At most 7 characters of digits and '.', so no negative time can be typed; the value fields
    // below also allow '-'. The editor takes ownership of the filter (true).
    timeEditor.editor.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (maximumTextLength, "0123456789."),
                                      true);
    addAndMakeVisible (timeEditor);

    for (auto type : types)
    {
        // Each row is kept behind a unique_ptr so its label and editor keep their addresses as the
        // vector grows, since the panel holds them as children.
        auto row = std::make_unique<ValueRow>();
        row->type = type;
        row->label.setText (TypedParameter::getShortName (type), juce::dontSendNotification);
        styleLabel (row->label);
        addAndMakeVisible (row->label);

        row->editor.editor.onReturnKey = applyAndDismiss;
        row->editor.editor.setSelectAllWhenFocused (true);
        row->editor.editor.setInputFilter (
            new juce::TextEditor::LengthAndCharacterRestriction (maximumTextLength, "-0123456789."), true);
        addAndMakeVisible (row->editor);
        valueRows.push_back (std::move (row));
    }

    // The tempo before the point: the time field needs it when the position arrives.
    PluginContext::Subscriber::subscribe (context);
    // The list's report for this id fills the position and the values; the time text then uses a
    // tempo that is already known.
    DelayLineList::Subscriber::subscribe (context.getDelayLineList());
}

PointContextMenu::~PointContextMenu()
{
    setLookAndFeel (nullptr);
}

void PointContextMenu::styleLabel (juce::Label& label)
{
    label.setFont (Fonts::getRalewayMedium (-1.0f));
    label.setColour (juce::Label::textColourId, Palette::textGrey);
    label.setJustificationType (juce::Justification::centredLeft);
}

int PointContextMenu::layoutHeight (int numValueRows) noexcept
{
    // Top margin and the time row, then a gap and a row for each value row, then one each for
    // Reset and Delete: 5 + 30 + 38n + 76, so 111 + 38 per value row.
    return margin + rowHeight + numValueRows * (gap + rowHeight) + 2 * (gap + rowHeight);
}

//==============================================================================================
void PointContextMenu::bpmChanged (bool, double newBpm)
{
    // Rewrites the time text even while the user is typing in it; whether the change came from the
    // host makes no difference.
    bpm = newBpm;
    updateTimeField();
}

void PointContextMenu::timeSignatureChanged (const juce::AudioPlayHead::TimeSignature& newTimeSignature)
{
    timeSignature = newTimeSignature;
    updateTimeField();
}

void PointContextMenu::onDelayLineUpdated (int pointId, const DelayLine* line)
{
    // The list reports every point, and only this panel's point matters.
    if (pointId != id)
        return;

    // A null line means the point was removed, so the panel closes.
    if (line == nullptr)
    {
        dismiss();
        return;
    }

    position = line->getPosition();
    for (auto& row : valueRows)
        row->editor.editor.setText (line->getValueText (row->type), true);
    updateTimeField();
}

void PointContextMenu::updateTimeField()
{
    auto& editor = timeEditor.editor;
    // Without a tempo the field is disabled and shows "No bpm".
    editor.setEnabled (hasTempo (bpm));
    editor.setText (barsToTimeText (position, timeSignature, bpm), true);
}

//==============================================================================================
std::optional<double> PointContextMenu::timeTextToBars (const juce::String& text,
                                                        juce::AudioPlayHead::TimeSignature timeSignature, double bpm)
{
    if (! hasTempo (bpm))
        return std::nullopt;

    // The engine delays by at most 10 s: a longer time would put the point where it no longer
    // sounds as shown (and far beyond the timeline).
    const auto milliseconds = juce::jlimit (0.0, DelayLine::maximumDelayMs, text.getDoubleValue());
    const auto bars = DelayLine::millisecondsToBars (timeSignature, milliseconds, bpm);
    // A time signature that gives no bar length yields a non-finite result, which is refused.
    if (! std::isfinite (bars))
        return std::nullopt;
    return bars;
}

juce::String PointContextMenu::barsToTimeText (double bars, juce::AudioPlayHead::TimeSignature timeSignature, double bpm)
{
    if (! hasTempo (bpm))
        return "No bpm";
    // The position in milliseconds, written with one decimal.
    return juce::String (DelayLine::barsToMilliseconds (timeSignature, bars, bpm), 1);
}

void PointContextMenu::apply()
{
    // When this returns null, nothing is written.
    auto* owner = PluginContext::Subscriber::getPluginContext();
    if (owner == nullptr)
        return;

    auto& list = owner->getDelayLineList();

    // A time that cannot be converted leaves the position as it is; false holds back the
    // notification for the value writes.
    if (const auto bars = timeTextToBars (timeEditor.editor.getText(), timeSignature, bpm))
        list.setPosition (id, *bars, false);

    // One notification, after the last field.
    for (size_t i = 0; i < valueRows.size(); ++i)
        list.setTextValue (id, valueRows[i]->type, valueRows[i]->editor.editor.getText(), i + 1 == valueRows.size());
}

void PointContextMenu::resetValues()
{
    // Resets the point's value of each of the panel's parameters, then closes the panel.
    auto& list = context.getDelayLineList();
    for (auto& row : valueRows)
        list.resetDelayLineParameter (id, row->type);
    dismiss();
}

void PointContextMenu::deletePoint()
{
    context.getDelayLineList().removeDelayLine (id);
    dismiss(); // the removal's notification has dismissed already; a second time is harmless
}

void PointContextMenu::dismiss()
{
    // Does nothing when the panel is not inside a call-out box.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

//==============================================================================================
void PointContextMenu::resized()
{
    auto area = getLocalBounds();

    // Each row takes rowHeight off the top. The editor gets the right 70 px less a 5 px right
    // margin (65 px), and the label gets the rest after a 5 px left margin; at the 160 px width
    // that is 85 px.
    const auto layoutRow = [&area] (juce::Label& label, juce::Component& editor)
    {
        auto row = area.removeFromTop (rowHeight);
        auto editorArea = row.removeFromRight (editorWidth);
        editorArea.removeFromRight (margin);
        row.removeFromLeft (margin);
        editor.setBounds (editorArea);
        label.setBounds (row);
    };

    area.removeFromTop (margin);
    layoutRow (timeLabel, timeEditor);

    for (auto& row : valueRows)
    {
        area.removeFromTop (gap);
        layoutRow (row->label, row->editor);
    }

    area.removeFromTop (gap);
    // Both buttons span the full width with no side margins.
    resetButton.setBounds (area.removeFromTop (rowHeight));
    area.removeFromTop (gap);
    deleteButton.setBounds (area.removeFromTop (rowHeight));
}
