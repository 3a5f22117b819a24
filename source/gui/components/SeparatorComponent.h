#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A titled horizontal rule: the text centred, a line on each side of it with 14 px free
    between line and text. Font and colours come from the component's look when that look is a
    SeparatorComponent::PropertiesProvider; otherwise it keeps what it has (transparent at first,
    so it draws nothing visible). */
class SeparatorComponent : public juce::Component
{
public:
    struct Properties
    {
        juce::Font font;
        juce::Colour textColour;
        juce::Colour lineColour;
    };

    /** What a look-and-feel implements, next to juce::LookAndFeel, to style separators. */
    class PropertiesProvider
    {
    public:
        virtual ~PropertiesProvider() = default;
        virtual const Properties& getSeparatorProperties() = 0;
    };

    SeparatorComponent();

    void setText (const juce::String& newText);
    void setProperties (Properties properties);

    const juce::String& getText() const noexcept { return text; }
    const juce::Font& getFont() const noexcept { return font; }
    juce::Colour getTextColour() const noexcept { return textColour; }
    juce::Colour getLineColour() const noexcept { return lineColour; }

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    juce::Font font;
    juce::Colour textColour { 0x00000000 };
    juce::Colour lineColour { 0x00000000 };
};
