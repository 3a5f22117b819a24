#include "GuiTestSupport.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
juce::Image loadImage (const char* name)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (name, size);
    if (data == nullptr)
        return {};
    return juce::ImageFileFormat::loadFrom (data, static_cast<std::size_t> (size));
}

TEST (Resources, EveryPictureHasTheSizeTheWidgetsExpect)
{
    struct Case
    {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        { "menu_background_top_png", 348, 36 },
        { "menu_background_middle_png", 348, 2 },
        { "menu_background_bottom_png", 348, 48 },
        { "subdivision_background_png", 94, 44 },
        { "check_button_background_png", 44, 44 },
    };
    for (const auto& c : cases)
    {
        const auto image = loadImage (c.name);
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
    }
}

TEST (Resources, TheMenuPanelSlicesJoinSeamlessly)
{
    const auto top = loadImage ("menu_background_top_png");
    const auto middle = loadImage ("menu_background_middle_png");
    const auto bottom = loadImage ("menu_background_bottom_png");
    for (int x = 0; x < 348; ++x)
    {
        EXPECT_EQ (top.getPixelAt (x, 35), middle.getPixelAt (x, 0)) << "column " << x;
        EXPECT_EQ (middle.getPixelAt (x, 1), bottom.getPixelAt (x, 0)) << "column " << x;
    }
    // Border, then face, in the middle of the panel's rows.
    EXPECT_TRUE (quivet::test::colourIs (middle.getPixelAt (174, 0), juce::Colour (0xff424f5b)));
    EXPECT_EQ (top.getPixelAt (174, 0).getAlpha() < 60, true);  // faint shadow above the panel
    EXPECT_EQ (bottom.getPixelAt (174, 47).getAlpha(), 0);      // the shadow fades out below
}

TEST (Resources, IconsAreWhiteDrawingsOfTheirViewBoxes)
{
    struct Case
    {
        const char* name;
        float width, height;
    };
    const Case cases[] = {
        { "check_svg", 12.0f, 10.0f },
        { "down_arrow_svg", 9.0f, 5.0f },
        { "external_link_svg", 16.0f, 16.0f },
    };
    quivet::test::runOnMessageThread ([&]
    {
        for (const auto& c : cases)
        {
            int size = 0;
            const char* data = BinaryData::getNamedResource (c.name, size);
            ASSERT_NE (data, nullptr) << c.name;
            auto drawable = juce::Drawable::createFromImageData (data, static_cast<std::size_t> (size));
            ASSERT_NE (drawable, nullptr) << c.name;
            auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get());
            ASSERT_NE (composite, nullptr) << c.name;
            EXPECT_EQ (composite->getContentArea(), juce::Rectangle<float> (0.0f, 0.0f, c.width, c.height)) << c.name;

            // The widgets recolour white: a drawing with no white would stay unchanged.
            EXPECT_EQ (drawable->replaceColour (juce::Colours::white, juce::Colours::red),
                       juce::String (c.name) != "down_arrow_svg")
                << c.name;
        }
    });
}

TEST (Resources, ZoomIconsArePinkBarsInATwelvePixelBox)
{
    const juce::Colour pink { 0xfff9c8e1 };
    quivet::test::runOnMessageThread ([&]
    {
        for (const char* name : { "zoom_in_plus_svg", "zoom_out_minus_svg" })
        {
            int size = 0;
            const char* data = BinaryData::getNamedResource (name, size);
            ASSERT_NE (data, nullptr) << name;
            auto drawable = juce::Drawable::createFromImageData (data, static_cast<std::size_t> (size));
            ASSERT_NE (drawable, nullptr) << name;
            auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get());
            ASSERT_NE (composite, nullptr) << name;
            EXPECT_EQ (composite->getContentArea(), juce::Rectangle<float> (0.0f, 0.0f, 12.0f, 12.0f)) << name;

            juce::Image image (juce::Image::ARGB, 12, 12, true);
            {
                juce::Graphics g (image);
                drawable->drawWithin (g, { 0.0f, 0.0f, 12.0f, 12.0f }, juce::RectanglePlacement::centred, 1.0f);
            }
            const bool plus = juce::String (name) == "zoom_in_plus_svg";
            EXPECT_TRUE (quivet::test::colourIs (image.getPixelAt (6, 6), pink)) << name;  // the horizontal bar
            EXPECT_TRUE (quivet::test::colourIs (image.getPixelAt (1, 6), pink)) << name;
            EXPECT_EQ (quivet::test::colourIs (image.getPixelAt (6, 1), pink), plus) << name; // the vertical bar
            EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << name;
        }
    });
}

TEST (Resources, TheFourFontsAreEmbedded)
{
    for (const char* name : { "RalewayBold_ttf", "RalewaySemiBold_ttf", "RalewayMedium_ttf", "RobotoBold_ttf" })
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_GT (size, 100000) << name;
        EXPECT_EQ (juce::String (BinaryData::getNamedResourceOriginalFilename (name)),
                   juce::String (name).replace ("_ttf", ".ttf"));
    }
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource ("no_such_resource", size), nullptr);
    EXPECT_EQ (size, 0);
}

} // namespace
