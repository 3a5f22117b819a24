// The editor window: its size answers and limits, size updates through the processor, and the
// editor's life next to its processor's.

#include "EditorWindow.h"
#include "TimelineTestSupport.h"

#include "source/gui/components/MainView.h"
#include "source/gui/components/PluginEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace quivet::test;
using Set = juce::AudioChannelSet;

class Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QUIVET_REQUIRE_DISPLAY();
        setLayout (Set::stereo(), Set::stereo());
    }

    void TearDown() override
    {
        runOnMessageThread ([this] { window.reset(); });
    }

    void open()
    {
        runOnMessageThread ([this] { window = std::make_unique<EditorWindow> (*context); });
    }

    void setLayout (const Set& in, const Set& out)
    {
        ASSERT_TRUE (context.host().setLayout (in, out));
        context.host().prepare();
        EditorContext::settle();
    }

    EditorContext context;
    std::unique_ptr<EditorWindow> window;
};

TEST_F (Editor, OpensAtTheMainViewsSize)
{
    open();
    EditorContext::settle();
    runOnMessageThread ([this]
    {
        auto& editor = window->get();
        EXPECT_EQ (editor.getWidth(), 900);
        EXPECT_EQ (editor.getHeight(), 549);
        window->snapshot ("editor-default.png");
    });
}

} // namespace
