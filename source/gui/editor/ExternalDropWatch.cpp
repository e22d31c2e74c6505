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

using WireToEvent = Bool (*) (Display*, XEvent*, xEvent*);
using SetWireToEvent = WireToEvent (*) (Display*, int, WireToEvent);
using EventToWire = Status (*) (Display*, XEvent*, xEvent*);
using SetEventToWire = EventToWire (*) (Display*, int, EventToWire);

/** One drag from a window of this program, as its XDND messages show it. */
struct Drag
{
    ::Window source = 0;
    juce::uint64 number = 0;
    ::Window droppedOn = 0;  // where its XdndDrop went; 0 before the drop
    bool answered = false;
    long flags = 0;          // of the XdndFinished that answered the drop
};

/** The XDND messages of the framework's display connection, followed for the latest drag of
    each window (of the few windows that drag at once). */
class DragMessages
{
public:
    static DragMessages& get()
    {
        // Never destroyed: Xlib may call the converters for as long as the display is open.
        static auto* const instance = new DragMessages();
        return *instance;
    }

    /** Installs the watch on the framework's display where it is not yet and begins following a
        drag from the window; the drag's number, or 0 when the watch cannot be installed. */
    juce::uint64 begin (::Window source)
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr || setWireToEvent == nullptr || setEventToWire == nullptr)
            return 0;

        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        const std::lock_guard lock (mutex);
        install (display, windowSystem->getAtoms());

        auto* slot = &drags.front();

        for (auto& drag : drags)
            if (drag.source == source || (slot->source != source && drag.number < slot->number))
                slot = &drag;

        *slot = { source, ++dragsBegun, 0, false, 0 };
        return slot->number;
    }

    /** The drag of that number as it stands; nothing when a later drag of its window began. */
    std::optional<Drag> find (juce::uint64 number)
    {
        const std::lock_guard lock (mutex);

        for (const auto& drag : drags)
            if (drag.number == number)
                return drag;

        return std::nullopt;
    }

    /** Tells the framework that its drag of that number is over for it, as when another program
        takes over the drag's selection: it lets go of the drag (and calls back, awaiting the
        answer), and takes the window's next press for what it is. Nothing is told once the drop
        was answered (the answer has ended the framework's drag) or a later drag began. The
        framework goes on handing over the data to the target that asks for it. */
    void letFrameworkGoOf (juce::uint64 number)
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr)
            return;

        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        ::Window source = 0;

        {
            const std::lock_guard lock (mutex);

            for (const auto& drag : drags)
                if (drag.number == number && drag.droppedOn != 0 && ! drag.answered && display == watchedDisplay)
                    source = drag.source;
        }

        if (source == 0)
            return;

        XEvent event {};
        event.xselectionclear.type = SelectionClear;
        event.xselectionclear.display = display;
        event.xselectionclear.window = source;
        event.xselectionclear.selection = windowSystem->getAtoms().XdndSelection;
        event.xselectionclear.time = CurrentTime;
        juce::X11Symbols::getInstance()->xSendEvent (display, source, False, NoEventMask, &event);
        juce::X11Symbols::getInstance()->xFlush (display);
    }

    /** Counts the drag's drop, awaiting its answer, as answered without being taken. */
    void answerAsNotTaken (juce::uint64 number)
    {
        const std::lock_guard lock (mutex);

        for (auto& drag : drags)
            if (drag.number == number && drag.droppedOn != 0)
                drag.answered = true;
    }

private:
    DragMessages()
    {
        // The framework loads Xlib itself (not linked); this is the same library, opened again.
        if (xlib.open ("libX11.so.6"))
        {
            setWireToEvent = reinterpret_cast<SetWireToEvent> (xlib.getFunction ("XESetWireToEvent"));
            setEventToWire = reinterpret_cast<SetEventToWire> (xlib.getFunction ("XESetEventToWire"));
        }
    }

    /** Puts the converters in place on the display unless they are there: a display closed and
        opened again may have the address of the one watched before, but not its converters.
        Xlib calls the converters with the display locked: the caller's lock keeps another
        thread's conversion from running before the previous converters are known. */
    void install (Display* display, const juce::XWindowSystemUtilities::Atoms& atoms)
    {
        watchedDisplay = display;
        enter = atoms.XdndEnter;
        position = atoms.XdndPosition;
        leave = atoms.XdndLeave;
        drop = atoms.XdndDrop;
        finished = atoms.XdndFinished;

        if (const auto previous = setWireToEvent (display, ClientMessage, incoming); previous != incoming)
            previousIncoming = previous;

        if (const auto previous = setEventToWire (display, ClientMessage, outgoing); previous != outgoing)
            previousOutgoing = previous;
    }

    /** The drag followed for the window, if any (with the mutex held). */
    Drag* dragFrom (::Window window)
    {
        for (auto& drag : drags)
            if (drag.number != 0 && drag.source == window)
                return &drag;

        return nullptr;
    }

    bool isSourceMessage (Atom type) const { return type == enter || type == position || type == leave || type == drop; }

    /** Sent: a drag's drop is noted, and after it the drag sends nothing more. Once the drop
        has left, the framework is told to let go of its drag (from the message loop: Xlib is
        in the middle of sending here). */
    static Status outgoing (Display* display, XEvent* event, xEvent* wire)
    {
        auto& self = get();
        EventToWire previous = nullptr;
        juce::uint64 dropped = 0;

        {
            const std::lock_guard lock (self.mutex);
            previous = self.previousOutgoing;
            const auto& message = event->xclient;

            if (display == self.watchedDisplay && message.type == ClientMessage && message.format == 32
                && self.isSourceMessage (message.message_type))
            {
                if (auto* drag = self.dragFrom (static_cast<::Window> (message.data.l[0])))
                {
                    if (drag->droppedOn != 0)
                        return 0;

                    if (message.message_type == self.drop)
                    {
                        drag->droppedOn = message.window;
                        dropped = drag->number;
                    }
                }
            }
        }

        if (dropped != 0)
            juce::MessageManager::callAsync ([dropped] { get().letFrameworkGoOf (dropped); });

        return previous != nullptr ? previous (display, event, wire) : 0;
    }

    /** Received: the answer to a drag's drop is noted; another XdndFinished to the drag's window
        is left out. */
    static Bool incoming (Display* display, XEvent* event, xEvent* wire)
    {
        auto& self = get();
        WireToEvent previous = nullptr;

        {
            const std::lock_guard lock (self.mutex);
            previous = self.previousIncoming;
        }

        if (previous == nullptr || ! previous (display, event, wire))
            return False;

        const auto& message = event->xclient;
        const std::lock_guard lock (self.mutex);

        if (display != self.watchedDisplay || message.type != ClientMessage || message.format != 32
            || message.message_type != self.finished)
            return True;

        auto* drag = self.dragFrom (message.window);

        if (drag == nullptr)
            return True;

        if (drag->droppedOn == 0 || drag->answered || static_cast<::Window> (message.data.l[0]) != drag->droppedOn)
            return False;

        drag->answered = true;
        drag->flags = message.data.l[1];
        return True;
    }

    juce::DynamicLibrary xlib;   // kept open: the converters are called for as long as the display lives
    SetWireToEvent setWireToEvent = nullptr;
    SetEventToWire setEventToWire = nullptr;
    std::mutex mutex;
    Display* watchedDisplay = nullptr;
    WireToEvent previousIncoming = nullptr;
    EventToWire previousOutgoing = nullptr;
    Atom enter = None, position = None, leave = None, drop = None, finished = None;
    std::array<Drag, 4> drags {};
    juce::uint64 dragsBegun = 0;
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
    : dragNumber (DragMessages::get().begin ((::Window) source.getNativeHandle()))
{
}

ExternalDropWatch::Outcome ExternalDropWatch::outcome() const
{
    const auto drag = dragNumber != 0 ? DragMessages::get().find (dragNumber) : std::nullopt;

    // Let go where no window accepted the drag, called off, or followed by a later drag.
    if (! drag || drag->droppedOn == 0)
        return Outcome::notTaken;

    if (! drag->answered)
        return Outcome::awaitingAnswer;

    const auto accepted = (drag->flags & acceptFlag) != 0 && ! isWindowOfThisProgram (drag->droppedOn)
                          && xdndVersionOf (drag->droppedOn) >= firstVersionWithAcceptFlag;
    return accepted ? Outcome::taken : Outcome::notTaken;
}

bool ExternalDropWatch::abandonIfTargetIsGone() const
{
    const auto drag = dragNumber != 0 ? DragMessages::get().find (dragNumber) : std::nullopt;

    if (! drag || drag->droppedOn == 0 || drag->answered || xdndVersionOf (drag->droppedOn) != 0)
        return false;

    DragMessages::get().answerAsNotTaken (dragNumber);
    return true;
}

#else

ExternalDropWatch::ExternalDropWatch (juce::ComponentPeer&) {}

bool ExternalDropWatch::abandonIfTargetIsGone() const
{
    return false;
}

ExternalDropWatch::Outcome ExternalDropWatch::outcome() const
{
    return Outcome::notTaken;
}

#endif
