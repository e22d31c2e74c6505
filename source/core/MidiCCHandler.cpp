#include "MidiCCHandler.h"

#include "FileSaving.h"
#include "MidiCCMapLock.h"
#include "ParameterIDs.h"
#include "PatchFile.h"
#include "SimpleParam.h"

#include <utility>

namespace
{
    constexpr int unbound = -1;
    constexpr int learnTimerIntervalMs = 1;
    constexpr float highestValue = 127.0f;
    // Another instance holds the map's lock for a few milliseconds while it writes; one that
    // holds it longer is stuck, and the editor does not wait for it.
    constexpr int lockWaitMs = 1000;
    constexpr int storeRetryIntervalMs = 1000;

    /** Times whose controller value is cubed, for a finer hold on the short end. */
    bool isCubedParameter (const juce::String& parameterID)
    {
        namespace ID = ParameterIDs;
        return parameterID == ID::env1attack || parameterID == ID::env2attack || parameterID == ID::env1decay
            || parameterID == ID::env2decay || parameterID == ID::portamentoGlobal;
    }

    /** Controls whose middle is their neutral point: a range around zero (tunings, amounts,
        damping) or a balance between two sides (the mixes, the modulation balances, VCF MOD
        DEPTH, the VCO2 glide offset). */
    bool isCentredParameter (const juce::RangedAudioParameter& parameter)
    {
        namespace ID = ParameterIDs;
        const auto& range = parameter.getNormalisableRange();
        const auto& id = parameter.getParameterID();
        return (range.start < 0.0f && range.end == -range.start)
            || id == ID::vco1mix || id == ID::vco2mix || id == ID::VCO3MX || id == ID::vco1mod || id == ID::vco2mod
            || id == ID::vcfmoddepth || id == ID::portamentoVCO2;
    }

    /** A controller value as a normalised position: value / 127, except that a centred control
        takes 64 as its exact middle (MIDI's centre for such controllers), 0 and 127 its ends. */
    float controllerPosition (int value, bool centred) noexcept
    {
        constexpr int centreValue = 64;
        const auto v = static_cast<float> (juce::jlimit (0, 127, value));

        if (! centred)
            return v / highestValue;

        return v <= centreValue ? 0.5f * v / centreValue
                                : 0.5f + 0.5f * (v - centreValue) / (highestValue - centreValue);
    }
} // namespace

MidiCCHandler::MidiCCHandler (juce::AudioProcessorValueTreeState& p, juce::XmlElement& doc, const juce::File& f,
                              const std::atomic<juce::RangedAudioParameter*>& targetParameter,
                              const std::atomic<MidiLearnControl*>& targetControl)
    : parameters (p),
      document (doc),
      file (f),
      learnTargetParameter (targetParameter),
      learnTargetControl (targetControl),
      movePending (static_cast<size_t> (p.processor.getParameters().size()))
{
}

MidiCCHandler::~MidiCCHandler()
{
    stopTimer();
    storeRetry.stopTimer();
    onNotSaved = nullptr;

    // A last try for changes the lock kept from the file.
    if (! unsavedChanges.empty())
        store (lockWaitMs);

    publishedTable.store (nullptr);
}

//==============================================================================
MidiCCMapFile::Found MidiCCHandler::reload()
{
    juce::XmlElement onDisk (MidiCCMapFile::rootTag);
    const auto found = MidiCCMapFile::read (onDisk, file);

    // A map that became unreadable or out of reach since the first read leaves the bindings
    // as they are.
    const bool nothingRead = found == MidiCCMapFile::Found::unreadable || found == MidiCCMapFile::Found::linkToNothing;

    if (nothingRead && everRead)
    {
        for (auto* control : controls)
            showController (*control);

        return found;
    }

    everRead = true;
    document = onDisk;
    applyUnsavedChanges (document);
    bindings.clear();

    for (const auto& id : MidiCCMapFile::midiCCParameterIDs())
        if (const int number = MidiCCMapFile::getControllerNumber (document, id); number != unbound)
            bind (id, number);

    publish();

    for (auto* control : controls)
        showController (*control);

    return found;
}

void MidiCCHandler::setControls (const juce::Array<MidiLearnControl*>& newControls)
{
    controls = newControls;
    controls.removeAllInstancesOf (nullptr);
    reload();
}

void MidiCCHandler::setLearnMode (bool on)
{
    if (on)
        startTimer (learnTimerIntervalMs);
    else
        stopTimer();

    dropQueuedMessages();
}

void MidiCCHandler::timerCallback()
{
    uint8_t number = 0;

    for (auto n = learnQueue.getNumItems(); n > 0 && learnQueue.pop (number); --n)
        assignLearnedController (number);
}

void MidiCCHandler::dropQueuedMessages() noexcept
{
    uint8_t ignored = 0;

    for (auto n = learnQueue.getNumItems(); n > 0 && learnQueue.pop (ignored); --n)
        ;
}

//==============================================================================
void MidiCCHandler::assignLearnedController (int ccNumber)
{
    const auto* parameter = learnTargetParameter.load();

    if (! MidiCCMapFile::isBindableController (ccNumber) || learnTargetControl.load() == nullptr
        || parameter == nullptr)
        return;

    const auto id = parameter->getParameterID();

    if (! MidiCCMapFile::midiCCParameterIDs().contains (id) || getControllerFor (id) == ccNumber)
        return;

    std::erase_if (bindings, [&id] (const Binding& b) { return b.parameterID == id; });
    bind (id, ccNumber);
    changed (id, [id, ccNumber] (juce::XmlElement& map) { MidiCCMapFile::setControllerNumber (map, id, ccNumber); });
}

void MidiCCHandler::clearMapping (const juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return;

    const auto id = parameter->getParameterID();

    if (std::erase_if (bindings, [&id] (const Binding& b) { return b.parameterID == id; }) == 0)
        return;

    changed (id, [id] (juce::XmlElement& map) { MidiCCMapFile::setControllerNumber (map, id, unbound); });
}

void MidiCCHandler::clearAllMappings()
{
    if (bindings.empty())
        return;

    const auto cleared = std::exchange (bindings, {});
    changed ({}, [cleared] (juce::XmlElement& map)
    {
        for (const auto& binding : cleared)
            MidiCCMapFile::setControllerNumber (map, binding.parameterID, unbound);
    });
}

int MidiCCHandler::getControllerFor (const juce::String& parameterID) const
{
    for (const auto& binding : bindings)
        if (binding.parameterID == parameterID)
            return binding.ccNumber;

    return unbound;
}

/** Adds a record, unless the identifier has no host parameter to move. */
void MidiCCHandler::bind (const juce::String& parameterID, int ccNumber)
{
    if (parameters.getParameter (parameterID) != nullptr)
        bindings.push_back ({ parameterID, ccNumber });
}

/** After a change of the records: the audio thread gets a new table, the change is written
    and the controls of the changed parameter (all for an empty ID) show their controller. */
void MidiCCHandler::changed (const juce::String& parameterID, Change change)
{
    publish();

    // Behind changes that wait for the lock already, a new one does not wait again.
    unsavedChanges.push_back (std::move (change));
    store (unsavedChanges.size() > 1 ? 0 : lockWaitMs);

    for (auto* control : controls)
        if (parameterID.isEmpty() || control->getLearnParameterID() == parameterID)
            showController (*control);
}

/** Applies the changes not written yet to the map as it is in the file now, holding the
    map's lock from the read to the write, so that what other instances wrote since it was
    read stays and nothing they write meanwhile is lost. When another instance holds the lock
    for the whole wait, the changes wait for the next try. Where no lock can be had at all the
    changes are written without one. A file that cannot be read is kept aside before it is
    replaced; the changes then go onto this instance's own map. A link stays a link: the map
    is written where it leads. Anything but a regular file at the end of the links (a folder,
    a pipe, a device such as /dev/null) and a link into a folder that does not exist are left
    as they are: the changes then live in memory only. */
bool MidiCCHandler::store (int maxLockWaitMs)
{
    // Nothing is made beside a map that may not be written, not even the lock.
    if (const auto savable = FileSaving::checkReplaceable (file); savable.failed())
        return notSaved (savable);

    const MidiCCMapLock lock (file, maxLockWaitMs);

    if (lock.getResult() == MidiCCMapLock::Result::busy)
    {
        if (! storeRetry.isTimerRunning())
        {
            juce::Logger::writeToLog ("VYM: another instance holds the lock of " + file.getFullPathName()
                                      + "; the controller map is written once it is free");
            storeRetry.startTimer (storeRetryIntervalMs);
        }

        return false;
    }

    storeRetry.stopTimer();
    juce::XmlElement onDisk (MidiCCMapFile::rootTag);
    const auto found = MidiCCMapFile::read (onDisk, file);

    if (found == MidiCCMapFile::Found::map)
        document = onDisk;

    applyUnsavedChanges (document);
    unsavedChanges.clear();

    if (found == MidiCCMapFile::Found::unreadable && ! MidiCCMapFile::keepAside (file))
        return notSaved (juce::Result::fail ("The unreadable file there could not be kept aside."));

    if (const auto written = MidiCCMapFile::write (document, file); written.failed())
        return notSaved (written);

    return true;
}

bool MidiCCHandler::notSaved (const juce::Result& why)
{
    unsavedChanges.clear();

    if (onNotSaved)
        onNotSaved (why.getErrorMessage());

    return false;
}

void MidiCCHandler::applyUnsavedChanges (juce::XmlElement& map) const
{
    for (const auto& change : unsavedChanges)
        change (map);
}

void MidiCCHandler::showController (MidiLearnControl& control) const
{
    control.showLearntController (getControllerFor (control.getLearnParameterID()));
}

//==============================================================================
MidiCCHandler::Target MidiCCHandler::makeTarget (const Binding& binding) const
{
    const auto& id = binding.parameterID;
    const auto lock = isFxLockParameter (id) ? LockClass::effects
                    : isArpLockParameter (id) ? LockClass::arpeggiator
                                              : LockClass::none;
    auto* parameter = parameters.getParameter (id);
    auto listeners = findEngineListeners != nullptr ? findEngineListeners (*parameter)
                                                    : std::vector<juce::AudioProcessorParameter::Listener*> {};
    return { parameter, std::move (listeners), static_cast<size_t> (parameter->getParameterIndex()), isCubedParameter (id),
             isCentredParameter (*parameter), lock };
}

void MidiCCHandler::publish()
{
    auto table = std::make_unique<Table>();

    for (const auto& binding : bindings)
        table->byController[static_cast<size_t> (binding.ccNumber)].push_back (makeTarget (binding));

    publishedTable.store (table.get());

    if (currentTable != nullptr)
        retiredTables.push_back (std::move (currentTable));

    currentTable = std::move (table);
    freeRetiredTables();
}

/** Frees every replaced table except the one the audio thread may still be reading. The
    audio thread names its table before it checks that the table is still the published
    one, so once a table is replaced and not named it is never read again. */
void MidiCCHandler::freeRetiredTables()
{
    const auto* inUse = tableInUse.load();
    std::erase_if (retiredTables, [inUse] (const auto& table) { return table.get() != inUse; });
}

//==============================================================================
void MidiCCHandler::queueLearnMessage (int controllerNumber) noexcept
{
    if (MidiCCMapFile::isBindableController (controllerNumber))
        learnQueue.push (static_cast<uint8_t> (controllerNumber));
}

const MidiCCHandler::Table* MidiCCHandler::acquireTable() noexcept
{
    const auto* table = publishedTable.load();

    for (;;)
    {
        tableInUse.store (table);
        const auto* latest = publishedTable.load();

        if (latest == table)
            return table;

        table = latest;
    }
}

void MidiCCHandler::applyController (int controllerNumber, int value, bool fxLocked, bool arpLocked) noexcept
{
    if (! MidiCCMapFile::isBindableController (controllerNumber))
        return;

    if (const auto* table = acquireTable(); table != nullptr)
    {
        for (const auto& target : table->byController[static_cast<size_t> (controllerNumber)])
        {
            if ((fxLocked && target.lock == LockClass::effects) || (arpLocked && target.lock == LockClass::arpeggiator))
                continue;

            const float position = controllerPosition (value, target.centred);
            const float x = target.cubed ? position * position * position : position;
            target.parameter->setValue (x);

            for (auto* listener : target.engineListeners)
                listener->parameterValueChanged (static_cast<int> (target.index), x);

            if (host != nullptr)
                host->tellFromAudioThread (static_cast<int> (target.index), x);

            tellMoved (target);
        }
    }

    tableInUse.store (nullptr);
}

/** Queues the parameter for the message thread unless it waits there already. */
void MidiCCHandler::tellMoved (const Target& target) noexcept
{
    if (target.index >= movePending.size() || movePending[target.index].exchange (true))
        return;

    if (! movedParameters.push (target.parameter))
        movePending[target.index].store (false);
}

void MidiCCHandler::notifyMovedParameters()
{
    juce::RangedAudioParameter* parameter = nullptr;

    for (auto n = movedParameters.getNumItems(); n > 0 && movedParameters.pop (parameter); --n)
    {
        // The flag goes first: a controller that moves the parameter again from here on
        // queues it anew, so its latest value is always told.
        movePending[static_cast<size_t> (parameter->getParameterIndex())].store (false);
        SimpleParam::announce (*parameter);
    }
}
