/*
 * Reads back screen pixels and drives the real pointer on an X display, with a fallback on other
 * platforms where every call fails. The constructor opens one connection with XOpenDisplay and
 * checks for XTest, and the destructor closes it. capture needs only the connection, while click
 * also needs XTest. Both map the component's native window to root-window coordinates through a
 * shared helper, so they act where the window actually sits on screen.
 */
#include "X11Desktop.h"

#include "MessageLoop.h"

#if JUCE_LINUX
 // After JUCE's headers: Xlib's macros (None, Bool, Status...) must not reach them.
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <X11/extensions/XTest.h>
#endif

#if JUCE_LINUX
struct X11Desktop::Display
{
    ::Display* connection = nullptr;
    bool hasXTest = false;
};

X11Desktop::X11Desktop() : display (std::make_unique<Display>())
{
    display->connection = XOpenDisplay (nullptr);
    if (display->connection != nullptr)
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        display->hasXTest = XTestQueryExtension (display->connection, &eventBase, &errorBase, &major, &minor) != 0;
    }
}

X11Desktop::~X11Desktop()
{
    if (display->connection != nullptr)
        XCloseDisplay (display->connection);
}

bool X11Desktop::isAvailable() const
{
    return display->connection != nullptr && display->hasXTest;
}

namespace
{
::Window windowOf (juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    // On Linux the peer's native handle is the X window id. Without a peer this gives 0, which
    // capture and click treat as failure.
    return peer != nullptr ? (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()) : 0;
}

/** Where a point of a window lies on the root window (the screen). */
std::optional<juce::Point<int>> toScreen (::Display* connection, ::Window window, juce::Point<int> inWindow)
{
    int x = 0, y = 0;
    ::Window child = 0;
    // A zero return means the point could not be mapped onto the root window, and callers then
    // return nothing.
    if (XTranslateCoordinates (connection, window, DefaultRootWindow (connection), inWindow.x, inWindow.y, &x, &y, &child) == 0)
        return std::nullopt;
    return juce::Point<int> (x, y);
}
} // namespace

std::optional<juce::Image> X11Desktop::capture (juce::Component& topLevel, juce::Rectangle<int> area)
{
    const auto window = windowOf (topLevel);
    if (display->connection == nullptr || window == 0 || area.isEmpty())
        return std::nullopt;

    // Read from the screen, so that whatever covers the area (a box the plug-in opened in a
    // window of its own) is in the picture, as the user sees it.
    XSync (display->connection, False);
    const auto origin = toScreen (display->connection, window, area.getPosition());
    if (! origin.has_value())
        return std::nullopt;
    XImage* image = XGetImage (display->connection, DefaultRootWindow (display->connection), origin->x, origin->y,
                               (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (image == nullptr)
        return std::nullopt;

    // Every pixel is written below, so the image is not cleared first.
    juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        // The block ends before the return, so the BitmapData is released and its writes are in
        // the image when it is returned.
        juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
        // Finds the mask's lowest set bit, shifts the field down and scales it to 0–255. For
        // example, mask 0xF800 gives shift 11 and max 31, so a field of 16 becomes 16*255/31 =
        // 131.
        const auto channel = [] (unsigned long pixel, unsigned long mask)
        {
            if (mask == 0)
                return (juce::uint8) 0;
            int shift = 0;
            while (((mask >> shift) & 1) == 0)
                ++shift;
            const auto max = mask >> shift;
            return (juce::uint8) (((pixel & mask) >> shift) * 255 / max);
        };
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                pixels.setPixelColour (x, y, juce::Colour (channel (pixel, image->red_mask), channel (pixel, image->green_mask),
                                                           channel (pixel, image->blue_mask)));
            }
    }
    XDestroyImage (image);
    return result;
}

bool X11Desktop::click (juce::Component& topLevel, juce::Point<int> inComponent, int button, int holdMs,
                        const std::function<bool()>& releaseWhen, int maximumHoldMs)
{
    const auto window = windowOf (topLevel);
    if (! isAvailable() || window == 0)
        return false;

    const auto screen = toScreen (display->connection, window, inComponent);
    if (! screen.has_value())
        return false;

    // The pointer arrives first, so the plug-in sees it enter and move before the press.
    XTestFakeMotionEvent (display->connection, -1, screen->x, screen->y, CurrentTime);
    // Without a flush the faked event could sit in Xlib's buffer while the message loop runs, and
    // the plug-in would not see it in time.
    XFlush (display->connection);
    runMessageLoop (60);
    XTestFakeButtonEvent (display->connection, (unsigned int) button, True, CurrentTime);
    XFlush (display->connection);
    runMessageLoop (holdMs);
    // held starts at holdMs and grows by 50 per poll. With holdMs 200 and the default maximum of
    // 10000, there are at most 196 polls. If holdMs is already at or past the maximum, there is no
    // extra hold.
    if (releaseWhen)
        for (int held = holdMs; held < maximumHoldMs && ! releaseWhen(); held += 50)
            runMessageLoop (50);
    // The release is sent even when releaseWhen never answered true, so the button is not left
    // down.
    XTestFakeButtonEvent (display->connection, (unsigned int) button, False, CurrentTime);
    XFlush (display->connection);
    runMessageLoop (60);
    return true;
}

#else

// An empty Display keeps the unique_ptr member valid on every platform.
struct X11Desktop::Display
{
};

X11Desktop::X11Desktop() : display (std::make_unique<Display>()) {}
X11Desktop::~X11Desktop() = default;
bool X11Desktop::isAvailable() const { return false; }
std::optional<juce::Image> X11Desktop::capture (juce::Component&, juce::Rectangle<int>) { return std::nullopt; }
bool X11Desktop::click (juce::Component&, juce::Point<int>, int, int, const std::function<bool()>&, int) { return false; }

#endif
