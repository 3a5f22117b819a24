#pragma once

#include "support/TestMessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace quivet::test
{

/** A cleared ARGB image with a graphics context on it, for painting code under test. */
struct Canvas
{
    Canvas (int width, int height) : image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType()) {}

    juce::Colour at (int x, int y) const { return image.getPixelAt (x, y); }

    juce::Image image;
};

/** True when two colours differ by at most `tolerance` in every channel. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
           && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

inline ::testing::AssertionResult colourIs (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    if (near (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is not "
                                         << expected.toDisplayString (true);
}

/** Counts the pixels of an area whose colour is near the given one. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, tolerance))
                ++count;
    return count;
}

/** True when every pixel of the area is fully transparent. */
inline bool isBlank (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

#if JUCE_LINUX
/** Makes X errors harmless, as a host does for the plug-ins it loads (JUCE keeps Xlib's default
    handler, which ends the process, outside stand-alone applications). Tests run in parallel
    on one display, and asking about another process's window that has just closed is an X
    error that must not end a test. */
inline void tolerateXErrors()
{
    static std::once_flag once;
    std::call_once (once, []
    {
        if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
        {
            using Handler = int (*) (void*, void*);
            using SetErrorHandler = Handler (*) (Handler);
            if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
            // The library stays loaded: JUCE holds it too, and the handler lives in it.
        }
    });
}
#endif

/** Windows need an X display (tests that open them run under scripts/with-display.sh). */
inline bool hasDisplay()
{
    bool result = false;
    runOnMessageThread ([&]
    {
        result = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
       #if JUCE_LINUX
        if (result)
            tolerateXErrors();
       #endif
    });
    return result;
}

#define QUIVET_REQUIRE_DISPLAY()                                          \
    if (! ::quivet::test::hasDisplay())                                   \
    GTEST_SKIP() << "needs an X display (run under scripts/with-display.sh)"

/** A mouse event for a component as the framework delivers it, without a window: position and
    mouse-down position in the component's coordinates. */
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                                    juce::Point<float> mouseDownPosition, int numberOfClicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, mouseDownPosition, now,
                             numberOfClicks, position != mouseDownPosition);
}

/** A left click through the peer of the target's window, at a point in the target's
    coordinates, as the window system would deliver it. Message thread. */
inline void clickThroughPeer (juce::Component& target, juce::Point<int> localPosition)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
    {
        ADD_FAILURE() << "the component is not on screen";
        return;
    }

    const auto position = peer->getComponent().getLocalPoint (&target, localPosition).toFloat();
    static juce::int64 time = juce::Time::currentTimeMillis();
    time += 1000; // far apart, so that no two clicks make a double click

    using Source = juce::MouseInputSource;
    peer->handleMouseEvent (Source::InputSourceType::mouse, position, juce::ModifierKeys::noModifiers,
                            Source::defaultPressure, Source::defaultOrientation, time);
    peer->handleMouseEvent (Source::InputSourceType::mouse, position, juce::ModifierKeys::leftButtonModifier,
                            Source::defaultPressure, Source::defaultOrientation, time + 1);
    peer->handleMouseEvent (Source::InputSourceType::mouse, position, juce::ModifierKeys::noModifiers,
                            Source::defaultPressure, Source::defaultOrientation, time + 2);
}

/** Waits until no modal window is left. */
inline bool noModalWindowLeft()
{
    return waitUntil ([]
    {
        int open = 0;
        runOnMessageThread ([&] { open = juce::ModalComponentManager::getInstance()->getNumModalComponents(); });
        return open == 0;
    });
}

/** The artefacts folder of the build folder, for pictures that people look at. */
inline juce::File getArtefactsFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("artefacts");
}

/** Writes a picture as a PNG file of that name into the artefacts folder, replacing one there. */
inline ::testing::AssertionResult writeArtefact (const juce::Image& image, const juce::String& fileName)
{
    const auto folder = getArtefactsFolder();
    if (! folder.createDirectory())
        return ::testing::AssertionFailure() << "cannot create " << folder.getFullPathName();

    const auto file = folder.getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return ::testing::AssertionFailure() << "could not write " << file.getFullPathName();
    return ::testing::AssertionSuccess();
}

} // namespace quivet::test
