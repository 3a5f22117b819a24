#include "GuiTestSupport.h"
#include "support/StandInContext.h"
#include "support/TestMessageThread.h"

#include "source/gui/components/DelayLookAndFeel.h"
#include "source/gui/components/DualParameterTile.h"
#include "source/gui/components/MainParametersSection.h"
#include "source/gui/components/RootView.h"
#include "source/gui/components/SingleParameterTile.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using quivet::test::StandInContext;
using quivet::test::runOnMessageThread;

/** The parameter types of a tile: one, or the filter tile's two. */
std::vector<flat::ParameterType> typesOf (ParameterTileBase* tile)
{
    // A single tile reports its own type; the dual tile is the filter tile, listed as low-pass
    // then hi-pass to match the expected tables; any other tile gives an empty list.
    if (auto* single = dynamic_cast<SingleParameterTile*> (tile))
        return { single->getType() };
    if (dynamic_cast<DualParameterTile*> (tile) != nullptr)
        return { flat::ParameterType_LowPass, flat::ParameterType_HiPass };
    return {};
}

struct VisibleTile
{
    std::vector<flat::ParameterType> types;
    juce::Rectangle<int> bounds;
};

// Hidden tiles are skipped, so entry i is the i-th visible tile in the order getTiles returns
// them.
std::vector<VisibleTile> visibleTiles (const MainParametersSection& section)
{
    std::vector<VisibleTile> visible;
    for (auto* tile : section.getTiles())
        if (tile->isVisible())
            visible.push_back ({ typesOf (tile), tile->getBounds() });
    return visible;
}

class ParameterColumn : public ::testing::Test
{
protected:
    void SetUp() override { context = quivet::test::makeOnMessageThread<StandInContext>(); }

    void TearDown() override
    {
        // The section is released before the context it was built on.
        runOnMessageThread ([this] { section.reset(); });
        quivet::test::destroyOnMessageThread (context);
    }

    void build (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
    {
        runOnMessageThread ([&]
        {
            // The layout is set before construction so the constructor sees it; the width becomes
            // 167 while the height stays the one the section chose from its visible tiles.
            context->setLayout (input, output);
            section = std::make_unique<MainParametersSection> (*context);
            section->setSize (167, section->getHeight());
        });
    }

    std::unique_ptr<StandInContext> context;
    std::unique_ptr<MainParametersSection> section;
};

using T = flat::ParameterType;

// Mono shows volume, filters and pitch; stereo adds pan; a 5.1 output adds centre, LFE and
// front/rear; 7.1.2 and 7.1.4 add top/bottom. The 5.1 in and 5.1 out case shows only the mono set,
// so the choice depends on the input as well as the output.
TEST_F (ParameterColumn, ShowsTheTilesTheRunningLayoutAllowsStackedInOrder)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    struct Case
    {
        const char* name;
        juce::AudioChannelSet input, output;
        std::vector<std::vector<T>> tiles;
    };
    const std::vector<T> filters { T::ParameterType_LowPass, T::ParameterType_HiPass };
    const Case cases[] = {
        { "mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(),
          { { T::ParameterType_Volume }, filters, { T::ParameterType_Pitch } } },
        { "stereo", stereo, stereo,
          { { T::ParameterType_Volume }, { T::ParameterType_Pan }, filters, { T::ParameterType_Pitch } } },
        { "5.1", stereo, juce::AudioChannelSet::create5point1(),
          { { T::ParameterType_Volume }, { T::ParameterType_Center }, { T::ParameterType_LFE }, { T::ParameterType_Pan },
            { T::ParameterType_FrontRear }, filters, { T::ParameterType_Pitch } } },
        { "7.1.2", stereo, juce::AudioChannelSet::create7point1point2(),
          { { T::ParameterType_Volume }, { T::ParameterType_Center }, { T::ParameterType_LFE }, { T::ParameterType_Pan },
            { T::ParameterType_FrontRear }, { T::ParameterType_TopBottom }, filters, { T::ParameterType_Pitch } } },
        { "7.1.4", stereo, juce::AudioChannelSet::create7point1point4(),
          { { T::ParameterType_Volume }, { T::ParameterType_Center }, { T::ParameterType_LFE }, { T::ParameterType_Pan },
            { T::ParameterType_FrontRear }, { T::ParameterType_TopBottom }, filters, { T::ParameterType_Pitch } } },
        { "5.1 passed through", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(),
          { { T::ParameterType_Volume }, filters, { T::ParameterType_Pitch } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        build (c.input, c.output);
        runOnMessageThread ([&]
        {
            // All eight tiles exist whatever the layout; only their visibility changes.
            ASSERT_EQ (section->getTiles().size(), 8);
            // The height is 150 per visible tile: the stereo layout's four give 600, the 7.1.4
            // layout's eight give 1200.
            const auto expectedHeight = 150 * static_cast<int> (c.tiles.size());
            EXPECT_EQ (section->getRequestedHeight(), expectedHeight);
            EXPECT_EQ (section->getHeight(), expectedHeight);

            const auto visible = visibleTiles (*section);
            ASSERT_EQ (visible.size(), c.tiles.size());
            for (std::size_t i = 0; i < visible.size(); ++i)
            {
                EXPECT_EQ (visible[i].types, c.tiles[i]) << "tile " << i;
                // Each visible tile sits at x 6 with width 161, the 167 wide column less 6, at y
                // 150 * i, so hidden tiles leave no gaps.
                EXPECT_EQ (visible[i].bounds, juce::Rectangle<int> (6, 150 * static_cast<int> (i), 161, 150)) << "tile " << i;
            }
        });
        // The section is dropped after each case so the next build makes a fresh one on the new
        // layout.
        runOnMessageThread ([this] { section.reset(); });
    }
}

// One section follows setLayout without being rebuilt: stereo at 600, then 7.1.4 at 1200 with the
// eighth tile at y 1050, then back to four tiles with pan at y 150.
TEST_F (ParameterColumn, FollowsTheOutputLayoutBackAndForth)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    build (stereo, stereo);
    runOnMessageThread ([&]
    {
        EXPECT_EQ (section->getHeight(), 600);

        context->setLayout (stereo, juce::AudioChannelSet::create7point1point4());
        EXPECT_EQ (section->getRequestedHeight(), 1200);
        const auto surround = visibleTiles (*section);
        ASSERT_EQ (surround.size(), 8u);
        EXPECT_EQ (surround[1].types, std::vector<T> { T::ParameterType_Center });
        EXPECT_EQ (surround[2].types, std::vector<T> { T::ParameterType_LFE });
        EXPECT_EQ (surround[4].types, std::vector<T> { T::ParameterType_FrontRear });
        EXPECT_EQ (surround[5].types, std::vector<T> { T::ParameterType_TopBottom });
        EXPECT_EQ (surround[7].bounds.getY(), 1050);

        context->setLayout (stereo, stereo);
        EXPECT_EQ (section->getHeight(), 600);
        const auto back = visibleTiles (*section);
        ASSERT_EQ (back.size(), 4u);
        EXPECT_EQ (back[1].types, std::vector<T> { T::ParameterType_Pan });
        EXPECT_EQ (back[1].bounds.getY(), 150);
    });
}

TEST_F (ParameterColumn, AChangeAnnouncedOnAnotherThreadIsAppliedOnTheMessageThread)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    build (stereo, stereo);

    // A host may prepare the processor, and so announce its layout, on its own thread. The
    // message thread is held meanwhile: nothing of the view may change on the host's thread.
    juce::WaitableEvent held, release;
    // The posted callback signals held and then blocks on release, so the message thread stays
    // busy while the host thread runs; both waits give up after 10 seconds so a stuck test still
    // ends.
    juce::MessageManager::callAsync ([&]
    {
        held.signal();
        release.wait (10000);
    });
    ASSERT_TRUE (held.wait (10000));
    int heightSeenByTheHost = 0;
    std::thread host ([&]
    {
        // The host thread changes the channel configuration directly; the section still reports
        // 600 afterwards, so no relayout happened on that thread.
        context->channels.setPluginChannelConfiguration ({ stereo, juce::AudioChannelSet::create7point1point4() });
        heightSeenByTheHost = section->getHeight();
    });
    host.join();
    // Releasing the message thread lets the queued relayout run, and after draining the height is
    // 1200.
    release.signal();
    EXPECT_EQ (heightSeenByTheHost, 600);

    quivet::test::drainMessageThread();
    runOnMessageThread ([&] { EXPECT_EQ (section->getHeight(), 1200); });
}

TEST_F (ParameterColumn, ARowWhoseParameterIsMissingGetsNoTile)
{
    runOnMessageThread ([&]
    {
        // hide stays in effect in the context, so the second section lacks both pitch and hi-pass:
        // eight tiles drop to seven without pitch, then to six, with no dual tile at all although
        // low-pass remains.
        context->hide (T::ParameterType_Pitch);
        MainParametersSection withoutPitch (*context);
        EXPECT_EQ (withoutPitch.getTiles().size(), 7);
        for (auto* tile : withoutPitch.getTiles())
            EXPECT_NE (typesOf (tile), std::vector<T> { T::ParameterType_Pitch });

        context->hide (T::ParameterType_HiPass);
        MainParametersSection withoutHiPass (*context);
        EXPECT_EQ (withoutHiPass.getTiles().size(), 6);
        for (auto* tile : withoutHiPass.getTiles())
            EXPECT_EQ (dynamic_cast<DualParameterTile*> (tile), nullptr);
    });
}

TEST_F (ParameterColumn, ANarrowColumnGivesItsTilesNoWidth)
{
    build (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    runOnMessageThread ([&]
    {
        // At width 4 the 6 px left inset leaves no room, and every visible tile gets zero width
        // rather than a negative one.
        section->setSize (4, 600);
        for (const auto& tile : visibleTiles (*section))
            EXPECT_EQ (tile.bounds.getWidth(), 0);
        // Painting at zero width is harmless.
        section->createComponentSnapshot (section->getLocalBounds());
    });
}

TEST_F (ParameterColumn, EachTileCarriesItsTooltipsColoursAndPictures)
{
    const juce::String v1 = "Global volume knob: this lets you attenuate all of the delay points. I recommend positioning your "
                            "delay points individually first and then fine tuning them all together with the global volume knob.";
    const juce::String v2 = "Global volume display:\tdisplays the global volume setting and lets you type in the exact amount.";
    const juce::String p1 = "Global pan knob: this lets you move every delay to the Left or Right. I recommend positioning your "
                            "delay points individually first and then fine tuning them all together with the global pan knob.";
    const juce::String p2 = "Global pan display: displays the global pan setting, and lets you type in the exact amount. "
                            "Negative values go the Left and positive values go the Right.";
    const juce::String t1 = "Global Pitch rotary: lets you adjust the Pitch of every delay point simultaneously.";
    const juce::String t2 = "Global pitch display: displays the global pitch setting, and lets you type in the exact amount.";
    const juce::Colour blue { 0xff14c4fc }, green { 0xff31d0a0 }, pink { 0xffd43c74 };

    struct Case
    {
        T type;
        juce::String knobTip, displayTip;
        juce::Colour colour;
        const char* strip;
    };
    // Volume, centre and LFE share the volume tooltips, blue and knob strip; pan, front/rear and
    // top/bottom share the pan ones; pitch has its own. The 7.1.4 layout is built so every one of
    // these tiles exists.
    const Case cases[] = {
        { T::ParameterType_Volume, v1, v2, blue, "volume_knob_png" },   { T::ParameterType_Center, v1, v2, blue, "volume_knob_png" },
        { T::ParameterType_LFE, v1, v2, blue, "volume_knob_png" },      { T::ParameterType_Pan, p1, p2, green, "pan_knob_png" },
        { T::ParameterType_FrontRear, p1, p2, green, "pan_knob_png" },  { T::ParameterType_TopBottom, p1, p2, green, "pan_knob_png" },
        { T::ParameterType_Pitch, t1, t2, pink, "pitch_knob_png" },
    };

    // Loads a named BinaryData image through ImageCache, so the == comparison is against the
    // cached copy of that strip.
    auto strip = [] (const char* name)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        return juce::ImageCache::getFromMemory (data, size);
    };

    build (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create7point1point4());
    runOnMessageThread ([&]
    {
        for (const auto& c : cases)
        {
            SingleParameterTile* tile = nullptr;
            // Picks the single tile of the case's type; if several matched, the last one would
            // win.
            for (auto* candidate : section->getTiles())
                if (auto* single = dynamic_cast<SingleParameterTile*> (candidate); single != nullptr && single->getType() == c.type)
                    tile = single;
            ASSERT_NE (tile, nullptr) << int (c.type);
            EXPECT_EQ (tile->getKnob().getTooltip(), c.knobTip) << int (c.type);
            EXPECT_EQ (tile->getValueLabel().getTooltip(), c.displayTip) << int (c.type);
            EXPECT_EQ (tile->getValueLabel().findColour (juce::Label::textColourId), c.colour) << int (c.type);
            EXPECT_TRUE (tile->getKnob().knobImage == strip (c.strip)) << int (c.type);
        }
        // The volume display tooltip keeps its literal tab character.
        EXPECT_TRUE (v2.containsChar ('\t'));

        DualParameterTile* filters = nullptr;
        for (auto* candidate : section->getTiles())
            if (auto* dual = dynamic_cast<DualParameterTile*> (candidate))
                filters = dual;
        ASSERT_NE (filters, nullptr);
        auto& knob = filters->getKnob();
        EXPECT_EQ (knob.innerSlider.getTooltip(),
                   "Global LowPass rotary: lets you adjust the LowPass frequency of every delay point simultaneously.");
        EXPECT_EQ (knob.outerSlider.getTooltip(),
                   "Global HiPass rotary: lets you adjust the HiPass frequency of every delay point simultaneously.");
        EXPECT_EQ (filters->getLeftValueLabel().getTooltip(),
                   "Global HiPass display: displays the global HiPass setting and lets you enter the exact amount.");
        EXPECT_EQ (filters->getRightValueLabel().getTooltip(),
                   "Global LowPass display: displays the global LowPass setting and lets you enter the exact amount.");
        // The left display uses the hi-pass colour and the right display the low-pass colour,
        // matching their tooltips.
        EXPECT_EQ (filters->getLeftValueLabel().findColour (juce::Label::textColourId), juce::Colour (0xff8471fd));
        EXPECT_EQ (filters->getRightValueLabel().findColour (juce::Label::textColourId), juce::Colour (0xffeafd71));
        EXPECT_TRUE (knob.innerSlider.knobImage == strip ("hi_knob_png"));
        EXPECT_TRUE (knob.outerSlider.knobImage == strip ("low_knob_png"));
        EXPECT_TRUE (knob.innerSlider.inverted);
        EXPECT_FALSE (knob.outerSlider.inverted);
        // The inner knob belongs to the low-pass, the ring to the hi-pass.
        EXPECT_EQ (knob.innerSlider.getMaximum(), 20000.0);
        // Setting the hi-pass parameter to its normalised maximum 1.0 moves the outer ring to
        // 20000, so the ring follows that parameter.
        context->parameter (T::ParameterType_HiPass).setValueNotifyingHost (1.0f);
        EXPECT_EQ (knob.outerSlider.getValue(), 20000.0);
    });
}

// For a stereo and a 7.1.4 output, renders the column at twice its size on the root view's
// background colour and writes each as a PNG.
TEST_F (ParameterColumn, WritesSnapshotsForPeopleToLookAt)
{
    struct Case
    {
        const char* fileName;
        juce::AudioChannelSet output;
    };
    const Case cases[] = { { "parameters-stereo.png", juce::AudioChannelSet::stereo() },
                           { "parameters-7.1.4.png", juce::AudioChannelSet::create7point1point4() } };

    for (const auto& c : cases)
    {
        build (juce::AudioChannelSet::stereo(), c.output);
        juce::Image snapshot;
        runOnMessageThread ([&]
        {
            // Some values away from their defaults, to show the knobs turned.
            context->parameter (T::ParameterType_Volume).setValueNotifyingHost (0.6f);
            context->parameter (T::ParameterType_Pan).setValueNotifyingHost (0.3f);
            context->parameter (T::ParameterType_HiPass).setValueNotifyingHost (0.25f);
            context->parameter (T::ParameterType_LowPass).setValueNotifyingHost (0.7f);

            // On the editor's background, in its look.
            juce::Component background;
            // The background carries the shared look so the section, as its child, inherits it;
            // the section is detached and the look cleared before background goes out of scope,
            // since the section outlives this lambda.
            background.setLookAndFeel (&DelayLookAndFeel::getShared());
            background.setSize (section->getWidth(), section->getHeight());
            background.addAndMakeVisible (*section);
            auto paintBackground = [] (juce::Graphics& g) { g.fillAll (juce::Colour (RootView::backgroundColour)); };
            // The image is twice the component size and the graphics are scaled by 2, so the
            // background fill and then the component with its children paint at double resolution.
            juce::Image plain (juce::Image::ARGB, background.getWidth() * 2, background.getHeight() * 2, true);
            {
                juce::Graphics g (plain);
                g.addTransform (juce::AffineTransform::scale (2.0f));
                paintBackground (g);
                background.paintEntireComponent (g, true);
            }
            snapshot = plain;
            background.removeChildComponent (section.get());
            background.setLookAndFeel (nullptr);
        });
        // Messages posted by the parameter changes run before the image is written and the section
        // is dropped.
        quivet::test::drainMessageThread();

        ASSERT_TRUE (quivet::test::writeArtefact (snapshot, c.fileName));
        runOnMessageThread ([this] { section.reset(); });
    }
}

} // namespace
