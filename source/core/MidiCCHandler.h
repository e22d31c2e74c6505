#pragma once

/*
    The MIDI controller map: which controller moves which host parameter, and MIDI learn.

    A binding is a record (parameter ID, controller number). The records are read from
    "cc.xml" when the processor is built and act from then on. They refer to no control:
    while an editor is open its controls are registered here and only show the controller
    of their parameter.

    The file is shared by every instance and is the user's: a change takes the map's lock
    (MidiCCMapLock, also between processes), reads the file again, applies only itself and
    replaces the file in one rename, so that the bindings another instance wrote stay. When
    another instance holds the lock for longer than a second, the change acts in this instance
    and is written once the lock is free (tried again with the next change, every second, and
    when the handler goes). A file that cannot be read is left alone (the instance runs on no
    bindings) until a change is made; it is then kept beside the new one under a name that
    says so. A file or folder made read-only, anything at the path that is not a regular
    file or leads to something else (a folder, a pipe, a device), and a link into a folder that
    does not exist are never written or moved: the change acts in this instance only, and
    onNotSaved says so.

      message thread: records --publish--> immutable table (controller -> parameters)
      audio thread:   controller message --table--> parameter value and engine, at once
                      (and a host that takes them from there: HostListeners)
                      --movedParameters queue--> message thread: host and listeners told
      audio thread:   controller message in learn mode --learnQueue--> 1 ms timer
      message thread: timer --> binds the controller to the learn target, writes the file

    The audio thread reaches the table through an atomic pointer and names the table it is
    reading in a second one; a replaced table is kept until the audio thread no longer
    names it and is then freed on the message thread. The audio side neither allocates,
    waits nor takes a lock: the framework's notification of the host and of a parameter's
    listeners does (its listener lists are guarded by locks), so it is left to the message
    thread, which the audio thread hands the moved parameters through a lock-free queue.
*/

#include "core/HostListeners.h"
#include "core/MidiCCMapFile.h"
#include "core/MidiLearnControl.h"
#include "core/SlotFifo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class MidiCCHandler : private juce::Timer
{
public:
    struct Binding
    {
        juce::String parameterID;
        int ccNumber = -1;
    };

    /** The learn target is read from the two atomics, which the caller keeps. The document
        and file are the caller's too; the file may be set after construction. */
    MidiCCHandler (juce::AudioProcessorValueTreeState& parameters, juce::XmlElement& document, const juce::File& file,
                   const std::atomic<juce::RangedAudioParameter*>& learnTargetParameter,
                   const std::atomic<MidiLearnControl*>& learnTargetControl);
    ~MidiCCHandler() override;

    /** The listeners of a host parameter that move the engine: they are told of a controller's
        value at once on the audio thread, the others later on the message thread. */
    using EngineListenerFinder = std::function<std::vector<juce::AudioProcessorParameter::Listener*> (juce::RangedAudioParameter&)>;

    //==============================================================================
    // Message thread.

    /** Set before the first reload(); the finder is asked again whenever bindings change. */
    void setEngineListenerFinder (EngineListenerFinder finder) { findEngineListeners = std::move (finder); }
    /** The host's listeners, told of a controller's value on the audio thread where the host
        takes it from there. */
    void setHostListeners (HostListeners* listeners) noexcept { host = listeners; }
    /** Reads the file again and makes its bindings the current ones (replacing every record);
        a file that cannot be read gives no bindings the first time and changes nothing later.
        Nothing is written, whatever was found. */
    MidiCCMapFile::Found reload();
    /** Registers an open editor's controls and shows each one its controller. */
    void setControls (const juce::Array<MidiLearnControl*>& controls);
    /** Forgets every registered control (the editor closes). */
    void releaseControls() noexcept { controls.clear(); }
    /** Learn mode on starts the 1 ms timer that takes learnt controllers; off stops it. Queued
        controllers are dropped either way. */
    void setLearnMode (bool on);
    /** Binds a controller to the learn target's parameter, replacing its earlier controller, and
        writes the file. Nothing without a target control, or for a parameter that the file does
        not hold. */
    void assignLearnedController (int ccNumber);
    /** Removes the binding of a parameter, if it has one, and writes the file. */
    void clearMapping (const juce::RangedAudioParameter* parameter);
    /** Removes every binding and writes the file (when there was any). */
    void clearAllMappings();

    /** The controller bound to a parameter, -1 for none. */
    int getControllerFor (const juce::String& parameterID) const;
    const std::vector<Binding>& getBindings() const noexcept { return bindings; }
    int getNumControls() const noexcept { return controls.size(); }
    /** True while changes wait for another instance to let go of the map's lock. */
    bool hasUnsavedChanges() const noexcept { return ! unsavedChanges.empty(); }
    /** Told, with the reason, when changes could not be written to the file (a read-only
        file or folder, a full disk...): they act in this instance only. Message thread. */
    std::function<void (const juce::String& reason)> onNotSaved;

    /** Tells the host and every listener of each parameter a controller moved since the last
        call its current value. The message thread's relay alone calls it: never the audio
        thread, and never a state save (a host asking for the state is not called back). */
    void notifyMovedParameters();

    //==============================================================================
    // Audio thread.

    /** Learn mode: keeps a controller number for the timer (dropped when the queue is full). */
    void queueLearnMessage (int controllerNumber) noexcept;
    /** Moves every parameter bound to the controller to value / 127 (cubed for the time
        parameters; for a control whose middle is its neutral point 64 is that middle, 0 and 127
        its ends), skipping locked ones: the parameter's value and the engine at once, the host
        and the other listeners through notifyMovedParameters (the engine takes nothing there:
        it holds the value already). */
    void applyController (int controllerNumber, int value, bool fxLocked, bool arpLocked) noexcept;

    static constexpr int numControllers = 128;

private:
    enum class LockClass : uint8_t { none, effects, arpeggiator };

    struct Target
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::vector<juce::AudioProcessorParameter::Listener*> engineListeners;
        size_t index = 0;
        bool cubed = false;
        bool centred = false;
        LockClass lock = LockClass::none;
    };

    struct Table
    {
        std::array<std::vector<Target>, numControllers> byController;
    };

    void timerCallback() override;
    void dropQueuedMessages() noexcept;
    void bind (const juce::String& parameterID, int ccNumber);
    using Change = std::function<void (juce::XmlElement&)>;

    void changed (const juce::String& parameterID, Change change);
    bool store (int maxLockWaitMs);
    /** Drops the changes that could not be written and tells onNotSaved why; false. */
    bool notSaved (const juce::Result& why);
    void applyUnsavedChanges (juce::XmlElement& map) const;
    void tellMoved (const Target& target) noexcept;
    void publish();
    void freeRetiredTables();
    void showController (MidiLearnControl& control) const;
    const Table* acquireTable() noexcept;
    Target makeTarget (const Binding& binding) const;

    juce::AudioProcessorValueTreeState& parameters;
    juce::XmlElement& document;
    const juce::File& file;
    const std::atomic<juce::RangedAudioParameter*>& learnTargetParameter;
    const std::atomic<MidiLearnControl*>& learnTargetControl;

    EngineListenerFinder findEngineListeners;
    HostListeners* host = nullptr;
    bool everRead = false;
    std::vector<Binding> bindings;
    juce::Array<MidiLearnControl*> controls;
    SlotFifo<uint8_t> learnQueue;

    // Changes made while another instance held the map's lock, oldest first.
    std::vector<Change> unsavedChanges;

    struct StoreRetry final : juce::Timer
    {
        explicit StoreRetry (MidiCCHandler& h) : handler (h) {}
        void timerCallback() override { handler.store (0); }
        MidiCCHandler& handler;
    };

    StoreRetry storeRetry { *this };

    std::atomic<const Table*> publishedTable { nullptr };
    std::atomic<const Table*> tableInUse { nullptr };
    std::unique_ptr<const Table> currentTable;
    std::vector<std::unique_ptr<const Table>> retiredTables;

    // Parameters moved on the audio thread that the message thread has not announced yet;
    // a parameter is queued once until then (its flag, by parameter index).
    SlotFifo<juce::RangedAudioParameter*> movedParameters;
    std::vector<std::atomic<bool>> movePending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCCHandler)
};
