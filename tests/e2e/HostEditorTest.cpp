// The editor in a real host: the built module in the command-line host opens its editor in a
// window on a virtual display of the host's own, the host presses on it with the display's
// pointer and reads back what the screen shows. Where to press is computed from an editor built
// here, in this process, from the same code. The host's first picture is kept as
// build/artefacts/editor.png.

#include "gui/GuiTestSupport.h"
#include "plugin/HostedProcessor.h"

#include "source/gui/components/ChannelConfigurationPopup.h"
#include "source/gui/components/MainView.h"
#include "source/gui/components/Palette.h"
#include "source/gui/components/PluginEditor.h"
#include "source/gui/components/rows/SingleParameterRow.h"

#include "support/HostProcess.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using namespace quivet::test;

juce::String at (juce::Point<int> p)
{
    return juce::String (p.x) + "," + juce::String (p.y);
}

/** Where the user presses, in the editor's pixels, taken from an editor of the same build at
    its opening size with the host's stereo layout. */
struct Places
{
    juce::Point<int> firstVolumePoint, logo, settings, channelConfig, outputField, clearAll;
    juce::Point<int> headerProbe, gridProbe, volumeTileProbe;
};

const Places& places()
{
    static const Places computed = []
    {
        Places p;
        HostedProcessor hosted;
        settle();
        hosted.setLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
        hosted.prepare();
        settle();
        runOnMessageThread ([&]
        {
            PluginEditor editor (*hosted);
            auto& view = *dynamic_cast<MainView*> (editor.getRootView().getComponentStack().top());
            const auto centre = [&editor] (juce::Component& c) { return editor.getLocalArea (&c, c.getLocalBounds()).getCentre(); };

            auto& volumeRow = dynamic_cast<SingleParameterRow&> (*view.getGrid().getRows().front());
            p.firstVolumePoint = centre (*volumeRow.getHandles().front());
            p.logo = centre (view.getHeader().getLogoButton());
            p.settings = centre (view.getHeader().getSettingsButton());
            p.channelConfig = centre (view.getSettingsMenu().channelConfigButton);
            p.clearAll = centre (view.getHeader().getButtonBar().getClearButton());

            // The channel popup opens centred on the editor.
            ChannelConfigurationPopup popup (hosted->getPluginChannelConfiguration());
            popup.setSize (ChannelConfigurationPopup::width, ChannelConfigurationPopup::height);
            const auto origin = juce::Point<int> ((editor.getWidth() - popup.getWidth()) / 2, (editor.getHeight() - popup.getHeight()) / 2);
            p.outputField = origin + popup.outputButton.getBounds().getCentre();

            // Plain areas: the header right of the logo, the grid between two beat lines, the
            // volume tile's title column.
            p.headerProbe = { view.getHeader().getLogoButton().getRight() + 8, 8 };
            p.gridProbe = editor.getLocalPoint (&view.getGrid(), juce::Point<int> (60 + 75 * 7 + 30, 30));
            p.volumeTileProbe = { 10, MainView::heightAboveGrid + 10 };
        });
        settle();
        return p;
    }();
    return computed;
}

juce::Image load (const juce::File& file)
{
    return juce::ImageFileFormat::loadFrom (file);
}

/** The pixels of two pictures of one size that differ by more than a little, in an area. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! near (a.getPixelAt (x, y), b.getPixelAt (x, y), 24))
                ++count;
    return count;
}

/** What every picture of the editor in its default state shows at the probes. */
void expectDefaultEditor (const juce::Image& image, const juce::String& name)
{
    ASSERT_TRUE (image.isValid()) << name;
    EXPECT_EQ (image.getWidth(), 900) << name;
    EXPECT_EQ (image.getHeight(), 549) << name;
    const auto& p = places();
    EXPECT_TRUE (colourIs (image.getPixelAt (p.headerProbe.x, p.headerProbe.y), juce::Colour (0xff424f5b), 4)) << name;
    EXPECT_TRUE (colourIs (image.getPixelAt (p.gridProbe.x, p.gridProbe.y), Palette::timelineBackground, 4)) << name;
    // The first volume point's handle, in its blue.
    EXPECT_TRUE (colourIs (image.getPixelAt (p.firstVolumePoint.x, p.firstVolumePoint.y), Palette::volumeBlue, 24)) << name;
}

juce::StringArray editorArguments (const juce::StringArray& extra)
{
    juce::StringArray arguments { "editor", builtModule().getFullPathName(), "--settle-ms", "50" };
    arguments.addArray (extra);
    return arguments;
}

class HostEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUIVET_REQUIRE_DISPLAY(); // for the editor built here; the host gets a display of its own
        ASSERT_TRUE (getArtefactsFolder().createDirectory());
    }
};

TEST_F (HostEditor, OpensInAWindowAndRenders)
{
    const auto picture = getArtefactsFolder().getChildFile ("editor.png");
    picture.deleteFile();
    const auto result = runHostOnOwnDisplay (editorArguments ({ "--screenshot", picture.getFullPathName() }));
    ASSERT_TRUE (result.ok()) << result.output;
    EXPECT_TRUE (result.output.contains ("editor 1: 900 x 549")) << result.output;
    EXPECT_TRUE (result.output.contains ("wrote: " + picture.getFullPathName())) << result.output;
    expectDefaultEditor (load (picture), "editor.png");
}

TEST_F (HostEditor, TwentyOpeningsWhileTheAudioRuns)
{
    const auto result = runHostOnOwnDisplay (editorArguments ({ "--audio", "--open-close", "20", "--open-ms", "100" }));
    ASSERT_TRUE (result.ok()) << result.output;
    for (int k = 1; k <= 20; ++k)
        EXPECT_TRUE (result.output.contains ("editor " + juce::String (k) + ": 900 x 549")) << k;
    EXPECT_TRUE (result.output.contains ("nonfinite blocks: 0")) << result.output;
    EXPECT_FALSE (result.output.contains ("audio blocks: 0 ")) << result.output;
    EXPECT_TRUE (result.output.contains ("instance destroyed")) << result.output;
}

struct PopupCase
{
    const char* name;
    std::function<juce::StringArray()> input;
};

void PrintTo (const PopupCase& c, std::ostream* os) { *os << c.name; }

class HostEditorPopup : public HostEditor,
                        public ::testing::WithParamInterface<PopupCase>
{
};

// Each popup is open when the editor closes; the instance is then destroyed, and a new one opens
// its editor as it always does.
TEST_P (HostEditorPopup, ClosingTheEditorWithItOpenThenDestroyingTheInstance)
{
    const auto& c = GetParam();
    const auto open = getArtefactsFolder().getChildFile (juce::String ("editor-closed-with-") + c.name + ".png");
    const auto next = getArtefactsFolder().getChildFile (juce::String ("editor-after-") + c.name + ".png");
    auto arguments = editorArguments ({ "--audio" });
    arguments.addArray (c.input());
    arguments.addArray ({ "--screenshot", open.getFullPathName(), "--reopen-screenshot", next.getFullPathName() });

    const auto result = runHostOnOwnDisplay (arguments);
    ASSERT_TRUE (result.ok()) << result.output;
    EXPECT_TRUE (result.output.contains ("nonfinite blocks: 0")) << result.output;

    // The popup was there when the editor closed: the picture is not the default editor.
    const auto withPopup = load (open);
    const auto after = load (next);
    ASSERT_TRUE (withPopup.isValid());
    expectDefaultEditor (after, next.getFileName());
    EXPECT_GT (differingPixels (withPopup, after, after.getBounds()), 2000) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    EveryPopup, HostEditorPopup,
    ::testing::Values (
        PopupCase { "point-menu", [] { return juce::StringArray { "--right-click", at (places().firstVolumePoint) }; } },
        PopupCase { "diagnostics-menu", [] { return juce::StringArray { "--long-press", at (places().logo) }; } },
        PopupCase { "channel-list", []
                    {
                        return juce::StringArray { "--click", at (places().settings), "--click", at (places().channelConfig),
                                                   "--click", at (places().outputField) };
                    } },
        PopupCase { "clear-all-box", [] { return juce::StringArray { "--click", at (places().clearAll) }; } }),
    [] (const ::testing::TestParamInfo<PopupCase>& param)
    {
        return juce::String (param.param.name).removeCharacters ("-").toStdString();
    });

} // namespace
