/*
 * Checks the pictures, icons and fonts built into BinaryData: their sizes, how the menu panel
 * slices meet, the transparency and motion of the knob frame strips, and the white and pink
 * colours of the SVG icons. When the generator's path is configured, it also checks that a
 * generator run reproduces every embedded PNG byte for byte. loadImage decodes a named resource
 * and yields an invalid image for an unknown name, which the size test turns into a failure for
 * that case.
 */
#include "GuiTestSupport.h"

#include "support/ScopedTemporaryFolder.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::Image loadImage (const char* name)
{
    int size = 0;
    // getNamedResource writes the byte count into size and returns null for an unknown name, as
    // the font test checks.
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
        // The parameter panel and the header.
        { "volume_knob_png", 180, 23220 },
        { "pan_knob_png", 180, 23220 },
        { "pitch_knob_png", 180, 23220 },
        { "hi_knob_png", 180, 23220 },
        { "low_knob_png", 180, 23220 },
        { "dry_wet_knob_png", 180, 23220 },
        { "background_parameter_open_png", 628, 608 },
        { "volume_title_png", 80, 560 },
        { "center_title_png", 80, 560 },
        { "lfe_title_png", 80, 560 },
        { "pan_title_png", 80, 560 },
        { "front_rear_title_png", 80, 560 },
        { "top_bottom_title_png", 80, 560 },
        { "hi_low_title_png", 80, 560 },
        { "pitch_title_png", 80, 560 },
        { "button_bar_4_background_png", 1148, 156 },
        { "volume_button_off_png", 200, 124 },
        { "volume_button_on_png", 200, 124 },
        { "pan_button_off_png", 200, 124 },
        { "pan_button_on_png", 200, 124 },
        { "hi_low_button_off_png", 200, 124 },
        { "hi_low_button_on_png", 200, 124 },
        { "pitch_button_off_png", 200, 124 },
        { "pitch_button_on_png", 200, 124 },
        { "clear_all_button_off_png", 200, 124 },
        { "clear_all_button_on_png", 200, 124 },
        { "dry_wet_background_png", 760, 216 },
        { "Orrinfold_dsp_logo_png", 888, 80 },
        { "setting_button_off_png", 200, 124 },
        { "setting_button_on_png", 200, 124 },
    };
    // The knob strips are 180 wide and 23220 = 129 × 180 high, one square frame per position.
    for (const auto& c : cases)
    {
        const auto image = loadImage (c.name);
        // The ASSERT ends the test at the first missing picture, so the size checks never read an
        // invalid image.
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
    // The last row of each slice must equal the first row of the next, column by column. Stacking
    // the top, any number of middle slices and the bottom then shows no seam.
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

TEST (Resources, TheFilterTilesInnerKnobIsTransparentBeyondItsHitRadius)
{
    // The double knob gives its inner knob the presses within 17 pixels of the centre of a
    // 90-pixel square: 34 pixels of the 180-pixel frames. Beyond that the ring must show.
    const auto strip = loadImage ("hi_knob_png");
    // The strip holds 129 square frames of 180 pixels each.
    ASSERT_EQ (strip.getHeight(), 129 * 180);
    const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
    int outsideButVisible = 0, insideVisible = 0;
    for (int frame = 0; frame < 129; ++frame)
    {
        for (int y = 0; y < 180; ++y)
        {
            for (int x = 0; x < 180; ++x)
            {
                // Distance is measured from each pixel's centre (x + 0.5) to the frame centre at
                // 90. The frames are twice the scale of the knob's 90-pixel square.
                const auto distance = std::hypot (x + 0.5 - 90.0, y + 0.5 - 90.0);
                const auto alpha = pixels.getPixelColour (x, frame * 180 + y).getAlpha();
                // Any visible pixel beyond 34.75 is counted, and the test wants none. Fully opaque
                // pixels within 20 are counted to show that the inner knob is drawn.
                if (distance > 34.75 && alpha != 0)
                    ++outsideButVisible;
                if (distance < 20.0 && alpha == 255)
                    ++insideVisible;
            }
        }
    }
    EXPECT_EQ (outsideButVisible, 0);
    // This asks for more than 1000 opaque pixels per frame on average inside radius 20, a disc of
    // about 3.14 × 400 ≈ 1257 pixels.
    EXPECT_GT (insideVisible, 129 * 1000);
}

TEST (Resources, KnobFramesTurnWithTheirPosition)
{
    // The marker of a knob moves from frame to frame: the first and the last frames differ,
    // and so do neighbours.
    for (const char* name : { "volume_knob_png", "pan_knob_png", "pitch_knob_png", "hi_knob_png", "low_knob_png", "dry_wet_knob_png" })
    {
        const auto strip = loadImage (name);
        ASSERT_TRUE (strip.isValid()) << name;
        // Compares two frames pixel by pixel and returns at the first difference.
        auto differs = [&strip] (int a, int b)
        {
            for (int y = 0; y < 180; ++y)
                for (int x = 0; x < 180; ++x)
                    if (strip.getPixelAt (x, a * 180 + y) != strip.getPixelAt (x, b * 180 + y))
                        return true;
            return false;
        };
        // Frames 0 and 128 are the two ends of the range, and 63 and 64 are neighbours in the
        // middle.
        EXPECT_TRUE (differs (0, 128)) << name;
        EXPECT_TRUE (differs (63, 64)) << name;
    }
}

#ifdef QUIVET_ARTWORK_PATH
// Compiled only when the generator's path is defined. The embedded font is first written to a
// temporary folder and then passed with --embed.
TEST (Resources, TheGeneratorDrawsTheSamePicturesEveryTime)
{
    quivet::test::ScopedTemporaryFolder temp;
    const auto font = temp.get().getChildFile ("RalewayBold.ttf");
    ASSERT_TRUE (font.replaceWithData (BinaryData::RalewayBold_ttf, BinaryData::RalewayBold_ttfSize));

    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray { QUIVET_ARTWORK_PATH, "--output", temp.get().getFullPathName(),
                                                      "--embed", font.getFullPathName() }));
    const auto output = generator.readAllProcessOutput();
    // On failure, the generator's collected output is printed with the exit code check.
    ASSERT_EQ (generator.getExitCode(), 0u) << output;

    // Every picture drawn now has the bytes of the one drawn when the plug-in was built.
    const auto pictures = temp.get().getChildFile ("images").findChildFiles (juce::File::findFiles, false, "*.png");
    int embeddedPictures = 0;
    // Counts the embedded resources whose names end in _png, so an extra or a missing drawn
    // picture fails the count check.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        embeddedPictures += juce::String (BinaryData::namedResourceList[i]).endsWith ("_png") ? 1 : 0;
    EXPECT_EQ (pictures.size(), embeddedPictures);
    for (const auto& picture : pictures)
    {
        int size = 0;
        // A resource name is the file name with its dot replaced, so menu_background_top.png is
        // looked up as menu_background_top_png.
        const auto* embedded = BinaryData::getNamedResource (picture.getFileName().replaceCharacter ('.', '_').toRawUTF8(), size);
        ASSERT_NE (embedded, nullptr) << picture.getFileName();
        juce::MemoryBlock drawn;
        ASSERT_TRUE (picture.loadFileAsData (drawn));
        EXPECT_TRUE (drawn == juce::MemoryBlock (embedded, static_cast<std::size_t> (size))) << picture.getFileName();
    }
}
#endif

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
            // An SVG loads as a DrawableComposite whose content area is compared with the expected
            // view box.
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

            // A cleared 12 × 12 ARGB image is drawn at one pixel per unit of the 12-unit box.
            juce::Image image (juce::Image::ARGB, 12, 12, true);
            {
                juce::Graphics g (image);
                drawable->drawWithin (g, { 0.0f, 0.0f, 12.0f, 12.0f }, juce::RectanglePlacement::centred, 1.0f);
            }
            const bool plus = juce::String (name) == "zoom_in_plus_svg";
            EXPECT_TRUE (quivet::test::colourIs (image.getPixelAt (6, 6), pink)) << name;  // the horizontal bar
            EXPECT_TRUE (quivet::test::colourIs (image.getPixelAt (1, 6), pink)) << name;
            // (6, 1) is pink only for the plus, whose vertical bar reaches near the top. (1, 1)
            // stays clear in both icons.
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
        // Each font must be more than 100000 bytes, and its original file name must be its
        // resource name with _ttf turned back into .ttf.
        EXPECT_GT (size, 100000) << name;
        EXPECT_EQ (juce::String (BinaryData::getNamedResourceOriginalFilename (name)),
                   juce::String (name).replace ("_ttf", ".ttf"));
    }
    // size starts at -1, so the check shows that a failed lookup resets it to 0.
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource ("no_such_resource", size), nullptr);
    EXPECT_EQ (size, 0);
}

} // namespace
