#include "HostDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <set>

namespace vym::test
{

namespace
{
    std::atomic<int> errors { 0 };
    std::atomic<int> lastErrorCode { 0 };
    std::atomic<int> lastRequestCode { 0 };
    std::atomic<unsigned long> lastResource { 0 };

    int recordError (Display*, XErrorEvent* event)
    {
        lastErrorCode = event->error_code;
        lastRequestCode = event->request_code;
        lastResource = event->resourceid;
        ++errors;
        return 0;
    }

    /** What a window manager interns when it starts (the ICCCM and EWMH names a new
        top-level window's properties use), so that they exist on the display. */
    constexpr const char* windowManagerAtoms[] {
        "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE",
        "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
    };

    struct OpenHostDisplay : testing::Environment
    {
        void SetUp() override { HostDisplay::get(); }
    };

    [[maybe_unused]] const auto* const environment = testing::AddGlobalTestEnvironment (new OpenHostDisplay());
} // namespace

struct HostDisplay::Connection
{
    Display* display = nullptr;
};

HostDisplay& HostDisplay::get()
{
    static HostDisplay instance;
    return instance;
}

HostDisplay::HostDisplay() : connection (std::make_unique<Connection>())
{
    XSetErrorHandler (recordError);
    connection->display = XOpenDisplay (nullptr);

    if (connection->display == nullptr)
        return;

    for (const auto* name : windowManagerAtoms)
        XInternAtom (connection->display, name, False);

    XSync (connection->display, False);
}

HostDisplay::~HostDisplay()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool HostDisplay::isOpen() const
{
    return connection->display != nullptr;
}

int HostDisplay::errorCount()
{
    return errors.load();
}

juce::String HostDisplay::lastError()
{
    return "error " + juce::String (lastErrorCode.load()) + " of request " + juce::String (lastRequestCode.load())
         + " on resource 0x" + juce::String::toHexString (static_cast<juce::int64> (lastResource.load()));
}

void HostDisplay::click (unsigned long window, juce::Point<int> position)
{
    auto* display = connection->display;
    XWarpPointer (display, None, window, 0, 0, 0, 0, position.x, position.y);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
}

void HostDisplay::typeWithAlt (char key)
{
    auto* display = connection->display;
    const auto alt = XKeysymToKeycode (display, XK_Alt_L);
    const auto code = XKeysymToKeycode (display, static_cast<KeySym> (static_cast<unsigned char> (key)));

    for (const auto& [keycode, down] : { std::pair { alt, True }, std::pair { code, True },
                                        std::pair { code, False }, std::pair { alt, False } })
        XTestFakeKeyEvent (display, keycode, down, CurrentTime);

    XSync (display, False);
}

juce::Rectangle<int> HostDisplay::bounds (unsigned long window)
{
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (connection->display, window, &attributes) == 0)
        return {};

    return { attributes.x, attributes.y, attributes.width, attributes.height };
}

juce::Image HostDisplay::capture (unsigned long window)
{
    const auto area = bounds (window);

    if (area.isEmpty())
        return {};

    auto* xImage = XGetImage (connection->display, window, 0, 0, static_cast<unsigned int> (area.getWidth()),
                              static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);

    if (xImage == nullptr)
        return {};

    juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto value = XGetPixel (xImage, x, y);
            pixels.setPixelColour (x, y, juce::Colour (static_cast<juce::uint8> ((value & xImage->red_mask) >> 16),
                                                       static_cast<juce::uint8> ((value & xImage->green_mask) >> 8),
                                                       static_cast<juce::uint8> (value & xImage->blue_mask)));
        }
    }

    XDestroyImage (xImage);
    return result;
}

bool looksPainted (const juce::Image& image)
{
    if (! image.isValid())
        return false;

    std::set<juce::uint32> colours;
    int samples = 0, dark = 0;

    for (int y = 0; y < image.getHeight(); y += 3)
    {
        for (int x = 0; x < image.getWidth(); x += 3)
        {
            const auto colour = image.getPixelAt (x, y);
            colours.insert (colour.getARGB() & 0xf0f0f0u);
            dark += colour.getBrightness() < 0.06f ? 1 : 0;
            ++samples;
        }
    }

    return colours.size() > 32 && dark < samples / 2;
}

double differingShare (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || a.getBounds() != b.getBounds())
        return 1.0;

    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto distance = std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                                + std::abs (p.getBlue() - q.getBlue());
            differing += distance > 48 ? 1 : 0;
        }
    }

    return static_cast<double> (differing) / (a.getWidth() * a.getHeight());
}

} // namespace vym::test
