// The framework's X11 declarations (its display connection and atoms) are asked for here alone.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ExternalDropWatch.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xproto.h>

 #include <array>
 #include <cstring>
 #include <mutex>
 #include <optional>

namespace
{
constexpr long firstVersionWithAcceptFlag = 5;
constexpr long acceptFlag = 1;

using ConvertWire = Bool (*) (Display*, XEvent*, xEvent*);
using SetWireToEvent = ConvertWire (*) (Display*, int, ConvertWire);

/** An XdndFinished as it arrived: the drag's window it was sent to, the window that sent it and
    its flags. */
struct Finished
{
    juce::uint64 number = 0;
    ::Window to = 0, from = 0;
    long flags = 0;
};

/** The XdndFinished messages of the framework's display connection, the latest few kept. */
class FinishedMessages
{
public:
    static FinishedMessages& get()
    {
        // Never destroyed: Xlib may call the converter for as long as the display is open.
        static auto* const instance = new FinishedMessages();
        return *instance;
    }

    /** Installs the watch on the framework's display once; false when it cannot be installed. */
    bool watch()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr || setWireToEvent == nullptr)
            return false;

        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        const std::lock_guard lock (mutex);

        if (display != watchedDisplay)
        {
            // Xlib calls the converter with the display locked: the lock above keeps another
            // thread's conversion from running before the previous converter is known.
            finishedType = windowSystem->getAtoms().XdndFinished;
            previousConverter = setWireToEvent (display, ClientMessage, convert);
            watchedDisplay = display;
        }

        return true;
    }

    juce::uint64 count()
    {
        const std::lock_guard lock (mutex);
        return received;
    }

    /** The latest XdndFinished sent to the window after the given count, if any. */
    std::optional<Finished> latestTo (::Window window, juce::uint64 after)
    {
        const std::lock_guard lock (mutex);
        std::optional<Finished> latest;

        for (const auto& f : recent)
            if (f.number > after && f.to == window && (! latest || f.number > latest->number))
                latest = f;

        return latest;
    }

private:
    FinishedMessages()
    {
        // The framework loads Xlib itself (not linked); this is the same library, opened again.
        if (xlib.open ("libX11.so.6"))
            setWireToEvent = reinterpret_cast<SetWireToEvent> (xlib.getFunction ("XESetWireToEvent"));
    }

    static Bool convert (Display* display, XEvent* event, xEvent* wire)
    {
        auto& self = get();
        ConvertWire previous = nullptr;
        Atom type = None;

        {
            const std::lock_guard lock (self.mutex);

            if (display != self.watchedDisplay)
                return False;

            previous = self.previousConverter;
            type = self.finishedType;
        }

        const auto converted = previous (display, event, wire);

        if (converted && event->type == ClientMessage && event->xclient.message_type == type && event->xclient.format == 32)
        {
            const std::lock_guard lock (self.mutex);
            auto& slot = self.recent[self.received % self.recent.size()];
            slot = { ++self.received, event->xclient.window, static_cast<::Window> (event->xclient.data.l[0]),
                     event->xclient.data.l[1] };
        }

        return converted;
    }

    juce::DynamicLibrary xlib;   // kept open: the converter is called for as long as the display lives
    SetWireToEvent setWireToEvent = nullptr;
    std::mutex mutex;
    Display* watchedDisplay = nullptr;
    ConvertWire previousConverter = nullptr;
    Atom finishedType = None;
    std::array<Finished, 8> recent {};
    juce::uint64 received = 0;
};

bool isWindowOfThisProgram (::Window window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i); peer != nullptr && (::Window) peer->getNativeHandle() == window)
            return true;

    return false;
}

/** The XDND version a window takes drops by, or 0 when it says none (or is gone). */
long xdndVersionOf (::Window window)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr)
        return 0;

    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    const juce::XWindowSystemUtilities::GetXProperty property (windowSystem->getDisplay(), window,
                                                               windowSystem->getAtoms().XdndAware, 0, 1, false,
                                                               AnyPropertyType);

    if (! property.success || property.data == nullptr || property.actualFormat != 32 || property.numItems != 1)
        return 0;

    // Xlib hands 32-bit items over as longs.
    long version = 0;
    std::memcpy (&version, property.data, sizeof (version));
    return version;
}
} // namespace

ExternalDropWatch::ExternalDropWatch (juce::ComponentPeer& source)
    : sourceWindow (static_cast<juce::uint64> ((::Window) source.getNativeHandle())),
      answersBefore (FinishedMessages::get().count()),
      watching (FinishedMessages::get().watch())
{
}

bool ExternalDropWatch::dropWasTaken() const
{
    if (! watching)
        return true;

    const auto finished = FinishedMessages::get().latestTo (static_cast<::Window> (sourceWindow), answersBefore);

    // Let go where no window accepted the drag, or the drag was called off.
    if (! finished)
        return false;

    if (isWindowOfThisProgram (finished->from))
        return false;

    return (finished->flags & acceptFlag) != 0 || xdndVersionOf (finished->from) < firstVersionWithAcceptFlag;
}

#else

ExternalDropWatch::ExternalDropWatch (juce::ComponentPeer&) {}

bool ExternalDropWatch::dropWasTaken() const
{
    return true;
}

#endif
