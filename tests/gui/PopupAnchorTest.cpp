/*
 * Checks that PopupAnchor::findFrom walks up from a component to the nearest ancestor marked with
 * markAsAnchor, the start itself included. It yields null when nothing above is marked or the
 * start is null.
 */
#include "GuiTestSupport.h"

#include "source/gui/components/PopupAnchor.h"

#include <gtest/gtest.h>

namespace
{
TEST (PopupAnchor, PopupsFindTheNearestMarkedAncestor)
{
    quivet::test::runOnMessageThread ([]
    {
        juce::Component root, view, row, handle;
        root.addChildComponent (view);
        view.addChildComponent (row);
        row.addChildComponent (handle);

        EXPECT_EQ (PopupAnchor::findFrom (&handle), nullptr); // no root view: popups do not open

        PopupAnchor::markAsAnchor (root);
        EXPECT_TRUE (PopupAnchor::isAnchor (root));
        EXPECT_FALSE (PopupAnchor::isAnchor (view));
        EXPECT_EQ (PopupAnchor::findFrom (&handle), &root);
        EXPECT_EQ (PopupAnchor::findFrom (&root), &root);

        // Marking the inner view makes it win over the outer root, because the walk upward stops
        // at the first mark it meets.
        PopupAnchor::markAsAnchor (view);
        EXPECT_EQ (PopupAnchor::findFrom (&handle), &view);
        EXPECT_EQ (PopupAnchor::findFrom (nullptr), nullptr);
    });
}
} // namespace
