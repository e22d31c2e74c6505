/*
 * Starts a private X server, opens one Xlib connection to it and drives it the way a person and a
 * window manager would, for tests that host the editor. The constructor installs a process-wide
 * error handler that counts errors into shared atomics, then interns the window-manager atoms.
 * Input methods warp the pointer and send XTEST button or key events, and each ends with XSync so
 * the server has handled them before the test goes on. capture copies a window's pixels into an
 * ARGB image, which looksPainted and differingShare then sample.
 */
#include "HostDisplay.h"

#include "PrivateXServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <bitset>

namespace vym::test
{

namespace
{
    // Atomics, because Xlib calls the installed handler for errors on every connection of the
    // process, which may run on other threads.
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
        // Xlib ignores this return value; what matters is that the handler returns instead of
        // exiting the way the default one does.
        return 0;
    }

    /** What a window manager interns when it starts (the ICCCM and EWMH names a new
        top-level window's properties use), so that they exist on the display. */
    constexpr const char* windowManagerAtoms[] {
        "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE",
        "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
    };

    // Returns false when the test filter selects no test of any suite ending in the suffix, so no
    // X server is started for such runs.
    bool runsTestsOf (const char* suffix)
    {
        const auto& unitTest = *testing::UnitTest::GetInstance();

        for (int i = 0; i < unitTest.total_test_suite_count(); ++i)
            if (const auto* suite = unitTest.GetTestSuite (i); juce::String (suite->name()).endsWith (suffix)
                                                                && suite->test_to_run_count() > 0)
                return true;

        return false;
    }

    /** Opened before the first test and closed at the end of the process, once the framework and
        the plug-ins have closed their own connections to the server. */
    struct OpenHostDisplay : testing::Environment
    {
        // HostDisplay::get() builds the function-local static on first call, so the server comes
        // up before the first editor test and lives until static destruction.
        void SetUp() override
        {
            if (runsTestsOf ("HostEditorTest"))
                HostDisplay::get();
        }
    };

    // Registered during static initialisation; gtest owns the environment and calls SetUp before
    // the first test.
    [[maybe_unused]] const auto* const environment = testing::AddGlobalTestEnvironment (new OpenHostDisplay());
} // namespace

#ifndef VYM_HOST_SCREEN
 #define VYM_HOST_SCREEN "1920x1080x24"
#endif

struct HostDisplay::Connection
{
    // As the first member, the server is constructed before the destructor's XCloseDisplay runs
    // and destroyed after it.
    PrivateXServer server { VYM_HOST_SCREEN };   // first made, last gone
    Display* display = nullptr;
};

HostDisplay& HostDisplay::get()
{
    static HostDisplay instance;
    return instance;
}

HostDisplay::HostDisplay() : connection (std::make_unique<Connection>())
{
    // Installed before the connection opens, so errors raised while opening and interning are
    // counted too.
    XSetErrorHandler (recordError);
    // XOpenDisplay with nullptr connects to the display named by the DISPLAY environment variable;
    // on failure isOpen() stays false.
    connection->display = XOpenDisplay (nullptr);

    if (connection->display == nullptr)
        return;

    // Passing False for only_if_exists makes the server create each atom that is missing.
    for (const auto* name : windowManagerAtoms)
        XInternAtom (connection->display, name, False);

    // Waits until every intern request is processed, so the atoms exist before any test creates a
    // window.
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

void HostDisplay::focus (unsigned long window)
{
    auto* display = connection->display;
    const auto area = bounds (window);
    // The offsets are relative to the window, so a 400 x 300 window puts the pointer at (200,
    // 150).
    XWarpPointer (display, None, window, 0, 0, 0, 0, area.getWidth() / 2, area.getHeight() / 2);
    XSetInputFocus (display, window, RevertToParent, CurrentTime);
    XSync (display, False);
}

void HostDisplay::click (unsigned long window, juce::Point<int> position)
{
    auto* display = connection->display;
    XWarpPointer (display, None, window, 0, 0, 0, 0, position.x, position.y);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
}

void HostDisplay::drag (unsigned long window, juce::Point<int> from, juce::Point<int> to, const std::function<void()>& between)
{
    auto* display = connection->display;
    XWarpPointer (display, None, window, 0, 0, 0, 0, from.x, from.y);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    // The sync makes the press reach the server before between() runs and before the first move.
    XSync (display, False);
    between();
    constexpr int steps = 8;

    for (int step = 1; step <= steps; ++step)
    {
        // Integer interpolation: from (10, 10) to (90, 50), step 1 gives (10, 10) + (80, 40) / 8 =
        // (20, 15), and step 8 lands exactly on the target.
        const auto at = from + (to - from) * step / steps;
        XWarpPointer (display, None, window, 0, 0, 0, 0, at.x, at.y);
        XSync (display, False);
        between();
    }

    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
    between();
}

void HostDisplay::typeWithAlt (char key)
{
    auto* display = connection->display;
    const auto alt = XKeysymToKeycode (display, XK_Alt_L);
    // Casting through unsigned char stops characters above 127 from sign-extending; for Latin-1
    // characters the keysym equals the character code.
    const auto code = XKeysymToKeycode (display, static_cast<KeySym> (static_cast<unsigned char> (key)));

    // This order keeps Alt held while the key goes down and comes up.
    for (const auto& [keycode, down] : { std::pair { alt, True }, std::pair { code, True },
                                        std::pair { code, False }, std::pair { alt, False } })
        XTestFakeKeyEvent (display, keycode, down, CurrentTime);

    XSync (display, False);
}

void HostDisplay::typeKeys (std::initializer_list<unsigned long> keySymbols)
{
    auto* display = connection->display;

    for (const auto symbol : keySymbols)
    {
        // Each symbol is pressed and released before the next one, so no two keys are ever held
        // together.
        const auto code = XKeysymToKeycode (display, static_cast<KeySym> (symbol));
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
    }

    XSync (display, False);
}

bool HostDisplay::showsWindowTitled (const juce::String& title)
{
    auto* display = connection->display;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    // Only the root's direct children are checked, and a failed query counts as no window shown.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return false;

    bool shown = false;

    for (unsigned int i = 0; i < count && ! shown; ++i)
    {
        // The framework writes the title as UTF-8, which XFetchName does not return.
        XWindowAttributes attributes {};
        XTextProperty name {};

        // Windows that are unmapped, or have an unmapped ancestor, are skipped; the name's bytes
        // are decoded as UTF-8 with an explicit length.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
            shown = title == juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), static_cast<int> (name.nitems));

        // Freed whether or not the title matched, because each iteration gets a fresh property.
        if (name.value != nullptr)
            XFree (name.value);
    }

    if (children != nullptr)
        XFree (children);

    return shown;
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

    // A failed attribute query or a zero-sized window yields a null image instead of an empty
    // XGetImage request.
    if (area.isEmpty())
        return {};

    // ZPixmap lets XGetPixel return one packed value per pixel.
    auto* xImage = XGetImage (connection->display, window, 0, 0, static_cast<unsigned int> (area.getWidth()),
                              static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);

    if (xImage == nullptr)
        return {};

    juce::Image result (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        auto* line = reinterpret_cast<juce::uint32*> (pixels.getLinePointer (y));

        for (int x = 0; x < area.getWidth(); ++x)
            line[x] = 0xff000000u | static_cast<juce::uint32> (XGetPixel (xImage, x, y) & 0xffffffu);
    }

    XDestroyImage (xImage);
    return result;
}

namespace
{
    /** Calls visit (colour) for every step-th pixel of every step-th line, in 0xRRGGBB form. */
    template <typename Visit>
    void forEachPixel (const juce::Image& image, int step, Visit&& visit)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); y += step)
        {
            const auto* line = reinterpret_cast<const juce::uint32*> (pixels.getLinePointer (y));

            for (int x = 0; x < image.getWidth(); x += step)
                visit (line[x] & 0xffffffu, x, y);
        }
    }

    // A shift of 16 gives red, 8 gives green and 0 gives blue, each from 0 to 255.
    int channel (juce::uint32 colour, int shift)
    {
        return static_cast<int> ((colour >> shift) & 0xffu);
    }
} // namespace

bool looksPainted (const juce::Image& image)
{
    if (! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return false;

    // The bucket index joins the top nibble of each channel, so 0xA1B2C3 sets bit 0xABC.
    std::bitset<4096> colours;   // the top four bits of each channel
    int samples = 0, dark = 0;

    // Samples every third pixel of every third line.
    forEachPixel (image, 3, [&] (juce::uint32 colour, int, int)
    {
        colours.set (((colour >> 12) & 0xf00u) | ((colour >> 8) & 0xf0u) | ((colour >> 4) & 0xfu));
        // A sample counts as dark when R + G + B is below 45.
        dark += channel (colour, 16) + channel (colour, 8) + channel (colour, 0) < 45 ? 1 : 0;
        ++samples;
    });

    // A flat fill or a plain gradient of few hues stays at 32 buckets or fewer and fails the test,
    // as does a mostly black capture.
    return colours.count() > 32 && dark < samples / 2;
}

double differingShare (const juce::Image& a, const juce::Image& b)
{
    // Images that cannot be compared count as fully different.
    if (! a.isValid() || a.getBounds() != b.getBounds() || a.getFormat() != juce::Image::ARGB || b.getFormat() != juce::Image::ARGB)
        return 1.0;

    const juce::Image::BitmapData other (b, juce::Image::BitmapData::readOnly);
    int differing = 0;

    forEachPixel (a, 1, [&] (juce::uint32 p, int x, int y)
    {
        const auto q = reinterpret_cast<const juce::uint32*> (other.getLinePointer (y))[x] & 0xffffffu;
        int distance = 0;

        for (const int shift : { 16, 8, 0 })
            distance += std::abs (channel (p, shift) - channel (q, shift));

        // Per-channel differences of 16 each add up to 48, which is not counted; a single channel
        // off by 49 is.
        differing += distance > 48 ? 1 : 0;
    });

    // Returns the share of differing pixels over every pixel of a.
    return static_cast<double> (differing) / (a.getWidth() * a.getHeight());
}

} // namespace vym::test

// The framework's VST2 host (compiled into this test) looks up the plug-in's window with
// XQueryTree and keeps the list of child windows that call returns; it is not the plug-in's.
extern "C" const char* __lsan_default_suppressions();
// LeakSanitizer reads this function's return value; the pattern hides leaks whose allocation stack
// includes XQueryTree.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:XQueryTree\n";
}
