/*
 * Acts as another application's XDND drop target and as a synthetic pointer, on an X connection of
 * its own. The constructor opens the display, requires XTEST, interns the protocol atoms and maps
 * a window that advertises XdndAware. If any of this fails, the display stays null and every
 * method returns at once. processEvents() drains waiting events. XdndEnter records the source and
 * whether it offers a URI list, and each XdndPosition gets an accepting XdndStatus. XdndDrop asks
 * for the selection as text/uri-list, and the SelectionNotify that follows stores the bytes and
 * sends XdndFinished, either at once or on finishDrop().
 */
#include "X11DropTarget.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <cstring>

namespace vym::test
{

namespace
{
    constexpr long xdndVersion = 5;
    // XdndStatus flags: bit 0 accepts the drop, and bit 1 asks for an XdndPosition on every move
    // instead of only outside a rectangle.
    constexpr long acceptFlag = 1;
    constexpr long sendPositionsEverywhereFlag = 2;
    constexpr unsigned int firstButton = 1;
    // Read limit for XGetWindowProperty, counted in 32-bit units as that call counts length, so 1
    // << 20 allows up to 4 MiB.
    constexpr long maxPropertyLongs = 1 << 20;
}

// Holds every X handle so that X types stay out of the header. source is updated by each
// XdndEnter, XdndPosition and XdndDrop. dropFetched is set by a SelectionNotify and cleared by the
// single XdndFinished that answers it.
struct X11DropTarget::Connection
{
    Display* display = nullptr;
    Window window = 0;
    Window source = 0;
    Atom aware = 0, enter = 0, position = 0, status = 0, drop = 0, finished = 0;
    Atom selection = 0, actionCopy = 0, uriList = 0, typeList = 0, property = 0;
    bool dropFetched = false;

    Atom atom (const char* name) const { return XInternAtom (display, name, False); }

    // Builds one client message addressed to the source window: l[0] names this window and l[1]
    // carries the flags. Because the event starts zeroed, XdndStatus leaves the rectangle in l[2]
    // and l[3] empty.
    void sendToSource (Atom type, long flags, long action) const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = source;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long> (window);
        event.xclient.data.l[1] = flags;
        event.xclient.data.l[4] = action;

        // XdndFinished carries its action in the third field, XdndStatus in the fifth.
        if (type == finished)
        {
            event.xclient.data.l[2] = action;
            event.xclient.data.l[4] = 0;
        }

        XSendEvent (display, source, False, NoEventMask, &event);
        XFlush (display);
    }

    // When bit 0 of the XdndEnter flags is clear, the source lists at most three types in l[2] to
    // l[4]. When it is set, the full list lives in XdndTypeList on the source window, which is
    // read here without being deleted.
    bool sourceOffersUriList (const XClientMessageEvent& message) const
    {
        if ((message.data.l[1] & 1) == 0)
        {
            for (int i = 2; i < 5; ++i)
                if (static_cast<Atom> (message.data.l[i]) == uriList)
                    return true;

            return false;
        }

        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool found = false;

        if (XGetWindowProperty (display, source, typeList, 0, maxPropertyLongs, False, XA_ATOM, &type, &format, &count,
                                &remaining, &data) == Success && data != nullptr)
        {
            const auto* atoms = reinterpret_cast<const Atom*> (data);
            for (unsigned long i = 0; i < count; ++i)
                found = found || atoms[i] == uriList;
            XFree (data);
        }

        return found;
    }

    // Reads and deletes the property the selection was converted into on this window. Only 8-bit
    // data is kept, where count is the byte count; any other format or a failed read gives an
    // empty string.
    std::string takeProperty() const
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::string bytes;

        if (XGetWindowProperty (display, window, property, 0, maxPropertyLongs, True, AnyPropertyType, &type, &format,
                                &count, &remaining, &data) == Success && data != nullptr)
        {
            if (format == 8)
                bytes.assign (reinterpret_cast<const char*> (data), count);
            XFree (data);
        }

        return bytes;
    }
};

X11DropTarget::X11DropTarget (int left, int top, int width, int height) : x (std::make_unique<Connection>())
{
    auto& c = *x;
    c.display = XOpenDisplay (nullptr);

    // Without a display, or without XTEST, display stays null; isOpen() reports this and every
    // other method checks it first.
    if (c.display == nullptr)
        return;

    int event = 0, error = 0, major = 0, minor = 0;

    if (! XTestQueryExtension (c.display, &event, &error, &major, &minor))
    {
        XCloseDisplay (c.display);
        c.display = nullptr;
        return;
    }

    c.aware = c.atom ("XdndAware");
    c.enter = c.atom ("XdndEnter");
    c.position = c.atom ("XdndPosition");
    c.status = c.atom ("XdndStatus");
    c.drop = c.atom ("XdndDrop");
    c.finished = c.atom ("XdndFinished");
    c.selection = c.atom ("XdndSelection");
    c.actionCopy = c.atom ("XdndActionCopy");
    c.uriList = c.atom ("text/uri-list");
    c.typeList = c.atom ("XdndTypeList");
    c.property = c.atom ("VYM_TEST_DROP");

    // The window selects structure and property events, and XdndAware holds the advertised version
    // as one 32-bit item of type ATOM.
    const auto screen = DefaultScreen (c.display);
    c.window = XCreateSimpleWindow (c.display, RootWindow (c.display, screen), left, top, static_cast<unsigned> (width),
                                    static_cast<unsigned> (height), 0, BlackPixel (c.display, screen),
                                    WhitePixel (c.display, screen));
    XSelectInput (c.display, c.window, StructureNotifyMask | PropertyChangeMask);
    const long version = xdndVersion;
    XChangeProperty (c.display, c.window, c.aware, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&version), 1);
    XMapRaised (c.display, c.window);
    // After mapping, the window is moved to the given position once more. XSync returns only when
    // the server has handled all of these requests.
    XMoveWindow (c.display, c.window, left, top);
    XSync (c.display, False);
}

X11DropTarget::~X11DropTarget()
{
    // display is null only when the constructor gave up, and in that case no window exists to
    // destroy.
    if (x->display == nullptr)
        return;

    XDestroyWindow (x->display, x->window);
    XCloseDisplay (x->display);
}

bool X11DropTarget::isOpen() const noexcept
{
    return x->display != nullptr;
}

void X11DropTarget::processEvents()
{
    auto& c = *x;

    if (c.display == nullptr)
        return;

    // XPending never blocks, so each call handles only what has already arrived; the test must
    // keep calling this while the source works.
    while (XPending (c.display) > 0)
    {
        XEvent event {};
        XNextEvent (c.display, &event);

        // This is the answer to XConvertSelection. A property of None means the source supplied
        // nothing, which leaves droppedData empty, and finishDrop then reports the drop as not
        // taken.
        if (event.type == SelectionNotify && event.xselection.requestor == c.window)
        {
            droppedData = event.xselection.property != None ? c.takeProperty() : std::string();
            c.dropFetched = true;

            if (finishesAtOnce)
                finishDrop();

            continue;
        }

        if (event.type != ClientMessage)
            continue;

        const auto& message = event.xclient;
        const auto type = message.message_type;

        if (type == c.enter)
        {
            // l[0] of each XDND message names the source window, and every reply goes there.
            c.source = static_cast<Window> (message.data.l[0]);
            offeredUriList = c.sourceOffersUriList (message);
        }
        else if (type == c.position)
        {
            ++positions;
            c.source = static_cast<Window> (message.data.l[0]);
            // Each position is counted and accepted with the copy action and an empty rectangle,
            // so the source keeps sending positions.
            c.sendToSource (c.status, acceptFlag | sendPositionsEverywhereFlag, static_cast<long> (c.actionCopy));
        }
        else if (type == c.drop)
        {
            ++drops;
            c.source = static_cast<Window> (message.data.l[0]);
            // Asks for XdndSelection as text/uri-list, to be stored in this window's property,
            // using the drop's timestamp from l[2]. XFlush sends the request without waiting; the
            // data arrives later as SelectionNotify.
            XConvertSelection (c.display, c.selection, c.uriList, c.property, c.window,
                               static_cast<Time> (message.data.l[2]));
            XFlush (c.display);
        }
    }
}

void X11DropTarget::finishDrop()
{
    auto& c = *x;

    // Only a fetched drop that has not yet been answered gets XdndFinished, so a second call, or a
    // call before the data arrives, sends nothing.
    if (! c.dropFetched)
        return;

    c.dropFetched = false;
    // The flag is sent at every version: before version 5 the field is not defined, and a
    // target may leave anything there.
    const auto saysTaken = takesDrops && ! droppedData.empty();
    // The accept flag and copy action go out only when drops are taken and bytes arrived. With
    // setTakesDrops(false), or with empty data, both are 0.
    c.sendToSource (c.finished, saysTaken ? acceptFlag : 0, saysTaken ? static_cast<long> (c.actionCopy) : 0);
}

void X11DropTarget::setProtocolVersion (long version)
{
    auto& c = *x;
    // The version is recorded even without a display. With a display, XdndAware is rewritten and
    // synced before the call returns.
    protocolVersion = version;

    if (c.display == nullptr)
        return;

    XChangeProperty (c.display, c.window, c.aware, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&version), 1);
    XSync (c.display, False);
}

void X11DropTarget::movePointer (int px, int py)
{
    if (x->display == nullptr)
        return;

    // Screen -1 moves the pointer on the screen it is currently on.
    XTestFakeMotionEvent (x->display, -1, px, py, CurrentTime);
    XSync (x->display, False);
}

void X11DropTarget::pressButton()
{
    if (x->display == nullptr)
        return;

    // Press and release both act on firstButton, so a drag is a press, then moves, then a release.
    XTestFakeButtonEvent (x->display, firstButton, True, CurrentTime);
    XSync (x->display, False);
}

void X11DropTarget::releaseButton()
{
    if (x->display == nullptr)
        return;

    XTestFakeButtonEvent (x->display, firstButton, False, CurrentTime);
    XSync (x->display, False);
}

//==============================================================================
namespace
{
    // Letters, digits and the listed marks may appear unescaped. A space, or any other byte, makes
    // localPathOf reject the line; '%' is handled there as an escape.
    bool isPlainPathCharacter (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || std::strchr ("-._~!$&'()*+,;=:@/", c) != nullptr;
    }

    // Returns -1 for a non-hex character so that the caller rejects the escape.
    int hexValue (char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    /** The decoded path of one "file:///..." or "file://localhost/..." line, or empty. */
    std::string localPathOf (const std::string& uri)
    {
        std::string rest;

        for (const auto* prefix : { "file:///", "file://localhost/" })
            if (uri.rfind (prefix, 0) == 0)
                rest = uri.substr (std::strlen (prefix) - 1);

        if (rest.empty())
            return {};

        std::string path;

        for (size_t i = 0; i < rest.size(); ++i)
        {
            if (rest[i] == '%')
            {
                // An escape needs two more characters: /a%2 fails this check and is rejected,
                // while /a%20b decodes to /a b.
                const auto high = i + 2 < rest.size() ? hexValue (rest[i + 1]) : -1;
                const auto low = i + 2 < rest.size() ? hexValue (rest[i + 2]) : -1;

                if (high < 0 || low < 0)
                    return {};

                path += static_cast<char> (high * 16 + low);
                i += 2;
            }
            else if (isPlainPathCharacter (rest[i]))
            {
                path += rest[i];
            }
            else
            {
                return {};
            }
        }

        return path;
    }
}

std::vector<std::string> localPathsOfUriList (const std::string& uriList)
{
    std::vector<std::string> paths;
    size_t start = 0;

    while (start < uriList.size())
    {
        auto end = uriList.find ('\n', start);
        if (end == std::string::npos)
            end = uriList.size();

        auto line = uriList.substr (start, end - start);
        start = end + 1;

        if (! line.empty() && line.back() == '\r')
            line.pop_back();

        if (line.empty() || line.front() == '#')
            continue;

        const auto path = localPathOf (line);

        // A single line that is not a local file URI discards every path collected so far.
        if (path.empty())
            return {};

        paths.push_back (path);
    }

    return paths;
}

} // namespace vym::test
