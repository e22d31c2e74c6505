// Note and controller entry: what the audio callback calls for each MIDI event,
// and the requests of the editor (test note, standalone MIDI channel), which are
// carried out on the audio thread at the start of the next block.

#include "WyxAudioProcessor.h"

#include "core/ParameterIDs.h"

namespace
{
    // MIDI's channel mode messages: controller numbers that are not controllers.
    constexpr int allSoundOffController = 120;
    constexpr int resetControllersController = 121;
    constexpr int localControlController = 122;
    constexpr int pitchWheelCentre = 8192;
    constexpr int testNoteNumber = 60;
    constexpr int testNoteVelocity = 64;
    constexpr int defaultArpDivision = 6;
    constexpr int handedKeyVelocity = 100;
}

void WyxAudioProcessor::noteOn (int note, int velocity, int channel, int sampleOffset)
{
    simpleVoice->midiChannel = channel;

    // A full list (note-offs that never came) gives up its oldest key, without allocating.
    if (heldNotes.size() >= heldNotes.capacity())
        heldNotes.erase (heldNotes.begin());

    heldNotes.push_back (note);

    // Counted also while the arpeggiator is off: lifting the pedal stops it only with no key down,
    // and a key that is down must not be released by that.
    arpeggiator.setKeysHeld (static_cast<int32_t> (heldNotes.size()));

    if (arpeggiator.isActive())
    {
        arpeggiator.handleNoteOn ({ note, velocity, channel, sampleOffset, ArpStep::note });

        // A note being step-recorded is heard as it is played.
        if (arpeggiator.isRecording())
            for (auto& child : children)
                child->noteOn (note, velocity, sampleOffset);

        return;
    }

    for (auto& child : children)
        child->noteOn (note, velocity, sampleOffset);

    pushNoteLamp (1);
}

void WyxAudioProcessor::noteOff (int note, int second)
{
    if (const auto it = std::find (heldNotes.begin(), heldNotes.end(), note); it != heldNotes.end())
        heldNotes.erase (it);

    arpeggiator.setKeysHeld (static_cast<int32_t> (heldNotes.size()));
    const auto state = arpeggiator.state;

    // Hold latches the keys let go: they reach neither the arpeggiator nor the voice.
    if (state == ZDJuce_Arpeggiator::on || state == ZDJuce_Arpeggiator::dawStart)
        arpeggiator.handleNoteOff (note, second);

    // A step recording plays the keys to the voice itself, in every state, and so lets them go.
    if (state == ZDJuce_Arpeggiator::off || arpeggiator.isRecording())
        for (auto& child : children)
            child->noteOff (note, second);

    if (state == ZDJuce_Arpeggiator::off && heldNotes.empty())
        pushNoteLamp (0);
}

void WyxAudioProcessor::setSustainPedal (bool down)
{
    sustainPedalDown = down;
    voice->sustainHold = down;

    // A note that only the pedal was holding is released now.
    if (! down && voice->currentVelocity == 0 && voice->currentNote != -1)
        voice->noteOff (0, 0);

    arpeggiator.setSustain (down);
}

void WyxAudioProcessor::setPitchWheel (int value)
{
    for (auto& child : children)
        static_cast<SimpleVoice*> (child.get())->setPitchWheel (value);
}

void WyxAudioProcessor::setChannelPressure (int value)
{
    for (auto& child : children)
        static_cast<SimpleVoice*> (child.get())->setChannelPressure (value);
}

void WyxAudioProcessor::controllerMessage (int controllerNumber, int value)
{
    if (controllerNumber >= allSoundOffController)
        channelModeMessage (controllerNumber);
    else if (midiLearnActive.load())
        midiCCHandler.queueLearnMessage (controllerNumber);
    else
        handleController (controllerNumber, value);
}

void WyxAudioProcessor::channelModeMessage (int controllerNumber)
{
    switch (controllerNumber)
    {
        case allSoundOffController:       allSoundOff(); break;
        case resetControllersController:  resetAllControllers(); break;
        case localControlController:      break; // there is no keyboard of its own to cut off
        default:                          allNotesOff(); break; // 123, and omni and mono/poly (124 ... 127)
    }
}

void WyxAudioProcessor::allNotesOff()
{
    heldNotes.clear();
    arpeggiator.setKeysHeld (0);

    if (arpeggiator.isActive())
        arpeggiator.allNotesOff();

    // The keys that reach the key assignment: the arpeggiator's Off state, and a step recording.
    if (! arpeggiator.isActive() || arpeggiator.isRecording())
    {
        simpleVoice->releaseHeldKeys();
        pushNoteLamp (0);
    }
}

void WyxAudioProcessor::allSoundOff()
{
    heldNotes.clear();
    arpeggiator.setKeysHeld (0);

    if (arpeggiator.isActive())
        arpeggiator.silence();

    simpleVoice->allNotesOff();
    simpleVoice->soundingNote = ArpStep {};

    // The pedal would keep the note from ending; it stays down for the notes to come.
    voice->sustainHold = false;
    voice->reset();
    voice->sustainHold = sustainPedalDown;
    pushNoteLamp (0);

    // Emptying the effects is a few megabytes of writes: once, until something sounds again, and
    // spread over the samples that follow (clearEffectsSlice). The effects take the next note from
    // the next sample on; what they held before reads as silence until it is zeroed.
    if (! effectsEmptied)
    {
        delayLeft.beginClear();
        delayRight.beginClear();
        reverb.beginClear();
        effectsClearing = true;
        lowCutLeft.clear();
        lowCutRight.clear();
        saturator.clear();
        effectsEmptied = true;
    }
}

void WyxAudioProcessor::applyArpState (float v)
{
    const bool wasOn = arpeggiator.state != ZDJuce_Arpeggiator::off;
    const bool on = static_cast<int32_t> (v) != ZDJuce_Arpeggiator::off;

    if (wasOn == on || heldNotes.empty() || arpeggiator.isRecording())
    {
        arpeggiator.setState (v, heldNotes);
        return;
    }

    // The keys that are down, in the order they were pressed, go to the new note source.
    std::array<ArpStep, SimpleVoice::heldCapacity> keys;
    const auto count = std::min (heldNotes.size(), keys.size());

    for (size_t i = 0; i < count; ++i)
        keys[i] = heldKeyRecord (heldNotes[i], wasOn);

    // Off to DAW Start goes the knob's way, through On and Hold: the keys start the arpeggio, which
    // then waits for the transport as it does when switched from Hold.
    const bool toDawStart = on && static_cast<int32_t> (v) == ZDJuce_Arpeggiator::dawStart;
    arpeggiator.setState (toDawStart ? static_cast<float> (ZDJuce_Arpeggiator::on) : v);
    simpleVoice->forgetHeldKeys();
    heldNotes.clear();

    for (size_t i = 0; i < count; ++i)
        noteOn (keys[i].pitch, keys[i].velocity, keys[i].channel, 0);

    if (toDawStart)
        arpeggiator.setState (v, heldNotes);
}

ArpStep WyxAudioProcessor::heldKeyRecord (int32_t pitch, bool arpeggiated) const noexcept
{
    if (arpeggiated)
    {
        if (const auto i = arpeggiator.heldSteps.find (pitch); i >= 0)
            return arpeggiator.heldSteps[i];
    }
    else
    {
        for (int32_t i = 0; i < simpleVoice->numHeld; ++i)
            if (simpleVoice->heldNotes[static_cast<size_t> (i)].pitch == pitch)
                return simpleVoice->heldNotes[static_cast<size_t> (i)];
    }

    // A key the list had to give up for lack of room.
    return { pitch, handedKeyVelocity, simpleVoice->midiChannel, 0, ArpStep::note };
}

void WyxAudioProcessor::resetAllControllers()
{
    setPitchWheel (pitchWheelCentre);
    setChannelPressure (0);
    setSustainPedal (false);
}

void WyxAudioProcessor::handleController (int controllerNumber, int value)
{
    midiCCHandler.applyController (controllerNumber, value, fxLock.load(), arpLock.load());
}

void WyxAudioProcessor::pushNoteLamp (uint8_t value)
{
    if (editorOpen.load())
        noteLampFifo.push (value);
}

void WyxAudioProcessor::setSequencePosition (int sequence, int step)
{
    if (editorOpen.load())
        sequencePosition[sequence != 0 ? 1 : 0].store (step);
}

//==============================================================================
void WyxAudioProcessor::playTestNote (float value)
{
    commandFifo.push ({ value == 1.0f ? Command::testNoteOn : Command::testNoteOff, 0 });
}

void WyxAudioProcessor::setMidiChannel (int menuId)
{
    midiChannelChanging.exchange (true);

    if (! commandFifo.push ({ Command::midiChannelChange, menuId }))
        midiChannelChanging.exchange (false);
}

void WyxAudioProcessor::applyCommands()
{
    for (auto remaining = commandFifo.getNumItems(); remaining > 0; --remaining)
    {
        Command command;

        if (! commandFifo.pop (command))
            break;

        switch (command.type)
        {
            case Command::testNoteOn:        noteOn (testNoteNumber, testNoteVelocity, 0, 0); break;
            case Command::testNoteOff:       noteOff (testNoteNumber, testNoteVelocity); break;
            case Command::midiChannelChange: applyMidiChannel (command.value); break;
            case Command::none:              break;
            default:                         applyArpCommand (command); break;
        }
    }
}

void WyxAudioProcessor::applyMidiChannel (int menuId)
{
    midiChannel.exchange (juce::jlimit (0, 16, menuId - 1));

    for (auto* object : engineObjects)
        object->reset();

    simpleVoice->allNotesOff();
    pushNoteLamp (0);
    arpeggiator.reset();
    heldNotes.clear();
    midiChannelChanging.exchange (false);
}

//==============================================================================
// The arpeggiator's side of the processor. The audio thread owns the arpeggiator; the
// editor's requests are queued, and the audio thread's reports go through atomics and
// published snapshots that the message thread's timer collects.

void WyxAudioProcessor::connectArpeggiator()
{
    arpeggiator.voice = simpleVoice;
    arpeggiator.setStepCallback ([this] (bool on) { pushNoteLamp (on ? 1 : 0); });
    arpeggiator.setStateCallback ([this] { heldNotes.clear(); });
    arpeggiator.setPositionCallback ([this] (int sequence, int step) { setSequencePosition (sequence, step); });
    // Called on the audio thread: the message thread ends and stores the recording.
    arpeggiator.setSequenceEndCallback ([this] (int sequence, int, bool, bool) {
        sequenceFullPending[sequence != 0 ? 1 : 0].store (true);
    });

    sequenceStore.onSequenceLoaded = [this] (int index) {
        if (! takingRecordedSequence)
            sendSequenceToArpeggiator (index, sequenceStore.getSteps (index), sequenceStore.holdsSequence (index));
    };
}

void WyxAudioProcessor::applyArpCommand (const Command& command)
{
    const int sequence = command.value != 0 ? 1 : 0;

    switch (command.type)
    {
        case Command::arpRecordStart:  arpeggiator.setStepRecord (sequence, true); break;
        case Command::arpRecordStop:
        {
            std::array<ArpStep, SimpleVoice::heldCapacity> keys;
            arpeggiator.setStepRecord (sequence, false, std::span (keys.data(), keysDown (keys)));
            break;
        }
        case Command::arpRest:         arpeggiator.recordRest(); break;
        case Command::arpTie:          arpeggiator.recordTie(); break;
        case Command::arpLockChange:   arpeggiator.setArpLocked (command.value != 0); break;
        case Command::arpStartNote:    arpeggiator.setStartNoteFromMessageThread (command.value, command.request); break;
        case Command::arpLoadSequence:
        {
            ZDJuce_Arpeggiator::SequenceSnapshot loaded;

            if (pendingSequenceLoads[static_cast<size_t> (sequence)].take (loaded))
                arpeggiator.loadSequence (sequence, loaded);
            break;
        }
        default: break;
    }
}

size_t WyxAudioProcessor::keysDown (std::array<ArpStep, SimpleVoice::heldCapacity>& keys) const noexcept
{
    // A key the arpeggiator holds keeps its record there; one pressed during a recording was
    // played to the voice, which keeps it.
    const auto count = std::min (heldNotes.size(), keys.size());

    for (size_t i = 0; i < count; ++i)
    {
        const auto held = arpeggiator.heldSteps.find (heldNotes[i]);
        keys[i] = held >= 0 ? arpeggiator.heldSteps[held] : heldKeyRecord (heldNotes[i], false);
    }

    return count;
}

void WyxAudioProcessor::sendSequenceToArpeggiator (int index, const std::vector<ArpStep>& steps, bool present)
{
    const auto i = static_cast<size_t> (index != 0 ? 1 : 0);
    ZDJuce_Arpeggiator::SequenceSnapshot snapshot;
    snapshot.count = static_cast<int32_t> (std::min (steps.size(), snapshot.steps.size()));
    std::copy_n (steps.begin(), snapshot.count, snapshot.steps.begin());
    snapshot.present = present;
    snapshot.generation = ++sequenceLoadGeneration[i];
    pendingSequenceLoads[i].publish (snapshot);
    commandFifo.push ({ Command::arpLoadSequence, static_cast<int32_t> (i) });
}

void WyxAudioProcessor::selectArpSequence (int sequence, int record, bool commit, bool finished)
{
    const int index = sequence != 0 ? 1 : 0;

    if (record != 0)
        startRecording (index);
    else
        endRecording (index, commit);

    if (editorOpen.load())
    {
        if (finished)
            sequenceFinished[static_cast<size_t> (index)].store (true);

        sequencePosition[static_cast<size_t> (index)].store (finished ? -1 : 0);
    }
}

void WyxAudioProcessor::startRecording (int index)
{
    // Every take is one step of the history, however its recording ends: the other sequence's
    // recording ends kept, as its own REC would end it.
    if (const auto other = recordingSequence.load(); other >= 0 && other != index)
        endRecording (other, true);

    // What the sequence holds now is what saves hold meanwhile, and comes back if the
    // recording ends unkept. The store follows the recording from here: it starts empty.
    catchUpRecordedSequences();
    sequenceStore.beginRecording (index);
    recordingSequence = index;
    commandFifo.push ({ Command::arpRecordStart, index });

    const juce::ScopedValueSetter<bool> taking (takingRecordedSequence, true);
    sequenceStore.loadSequences (index, juce::XmlElement (SequenceStore::typeForIndex (index).toString()));
}

void WyxAudioProcessor::endRecording (int index, bool keep)
{
    // The steps recorded up to now are the take: the audio thread publishes each one.
    catchUpRecordedSequences();

    if (auto recorded = index; ! recordingSequence.compare_exchange_strong (recorded, -1))
        return;

    sequenceStore.endRecording();
    commandFifo.push ({ Command::arpRecordStop, index });

    // Stored at once: whatever comes next (a restore, a load, UNDO, a save) comes after it.
    if (keep)
        storeTake (index);
}

void WyxAudioProcessor::storeFilledRecordings()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    for (int index = 0; index < 2; ++index)
        if (sequenceFullPending[static_cast<size_t> (index)].exchange (false) && recordingSequence == index)
            selectArpSequence (index, 0, true, true);
}

int WyxAudioProcessor::filledRecording() const noexcept
{
    for (int index = 0; index < 2; ++index)
        if (sequenceFullPending[static_cast<size_t> (index)].load() && recordingSequence.load() == index)
            return index;

    return -1;
}

void WyxAudioProcessor::updateArpSequenceChoice()
{
    // A recording that has filled its sequence is kept, before what arrives now.
    storeFilledRecordings();
    const auto index = recordingSequence.load();

    if (index < 0)
        return;

    // The audio thread's latest start note first, so that the one put back below is the last word.
    catchUpRecordedSequences();
    const auto before = sequenceStore.getBeforeRecording();
    selectArpSequence (index, 0, false, false);

    // The steps recorded so far are dropped: the sequence and the start note are again what they
    // were when REC was pressed, in the store at once and in the arpeggiator from the next block.
    // A load that brings a sequence of its own replaces it after this.
    sequenceStore.putBack (before);
    sendStartNoteToArpeggiator (sequenceStore.getStartNote());
}

void WyxAudioProcessor::recordArpRest() { commandFifo.push ({ Command::arpRest, 0 }); }
void WyxAudioProcessor::recordArpTie() { commandFifo.push ({ Command::arpTie, 0 }); }
void WyxAudioProcessor::setArpLocked (bool locked) { commandFifo.push ({ Command::arpLockChange, locked ? 1 : 0 }); }

void WyxAudioProcessor::deliverArpReports()
{
    storeFilledRecordings();
    takeRecordedSequences();

    // The store's own start note (a restored state) goes to the arpeggiator.
    if (const auto stored = sequenceStore.getStartNote(); stored != lastSeenStartNote)
        sendStartNoteToArpeggiator (stored);

    // The lock follows the state's "LOCKS" child, also when no editor is open.
    if (const bool locked = arpLock.load(); locked != arpLockSent)
    {
        arpLockSent = locked;
        setArpLocked (locked);
    }
}

void WyxAudioProcessor::sendStartNoteToArpeggiator (int32_t note)
{
    lastSeenStartNote = note;
    commandFifo.push ({ Command::arpStartNote, note, ++startNoteRequest });
}

void WyxAudioProcessor::takeRecordedSequences()
{
    for (int index = 0; index < 2; ++index)
    {
        ZDJuce_Arpeggiator::SequenceSnapshot snapshot;

        // A snapshot older than a load still on its way to the audio thread is out of date.
        if (! arpeggiator.takeSequenceSnapshot (index, snapshot) || ! snapshot.present
            || snapshot.generation != sequenceLoadGeneration[static_cast<size_t> (index)])
            continue;

        ArpSequence recorded (index);
        recorded.setSteps (snapshot.steps.data(), snapshot.count);
        const juce::ScopedValueSetter<bool> taking (takingRecordedSequence, true);
        sequenceStore.loadSequences (index, *recorded.toXml());
    }

    // The audio thread's start note goes to the store, once it has taken the last one sent to
    // it: one it set before that is older than what the store holds (a restore, a load).
    if (const auto published = arpeggiator.getPublishedStartNote();
        published.request == startNoteRequest && published != lastPublishedStartNote)
    {
        lastPublishedStartNote = published;
        sequenceStore.setStartNoteFromAudio (published.note);
        lastSeenStartNote = sequenceStore.getStartNote();
    }
}

void WyxAudioProcessor::storeTake (int sequence)
{
    const auto steps = sequenceStore.getSteps (sequence);
    ArpSequence stored (sequence);
    stored.setSteps (steps.data(), static_cast<int32_t> (steps.size()));

    // The musician's recording is one undo step: the sequence with the mode and the switch it sets.
    const ParameterUndoManager::Edit edit { &undoManager };
    arpModeParam->setValue (static_cast<float> (takeMode (sequence)));

    // Inserting the tree makes the arpeggiator load it again (valueTreeChildAdded): steps it
    // recorded after the take was read are not the take's.
    auto sequences = parameters.state.getOrCreateChildWithName ("SEQUENCES", nullptr);
    sequences.removeChild (sequences.getChildWithName (ArpSequence::treeType (sequence)), &undoManager);
    sequences.addChild (stored.toValueTree(), std::min (sequence, sequences.getNumChildren()), &undoManager);

    if (takeSwitchesStateOn())
        arpStateParam->setValue (1.0f);
}

bool WyxAudioProcessor::takeSwitchesStateOn() const
{
    // The host parameter's value: the engine parameter's smoother belongs to the audio thread.
    const auto* state = parameters.getParameter (ParameterIDs::arpState);
    return state != nullptr && state->convertFrom0to1 (state->getValue()) == 0.0f;
}

void WyxAudioProcessor::writeTakeSwitches (juce::ValueTree& state, int sequence) const
{
    writeValue (state, ParameterIDs::arpMode, static_cast<float> (takeMode (sequence)));

    if (takeSwitchesStateOn())
        writeValue (state, ParameterIDs::arpState, 1.0f);
}

juce::File WyxAudioProcessor::exportArpSequenceAsMidi (int n)
{
    const int index = n != 0 ? 1 : 0;
    deliverArpReports();

    const auto* rate = parameters.getRawParameterValue ("arpSyncRate");
    const auto* swing = parameters.getRawParameterValue ("arpSwing");
    return sequenceExport.replace (index, sequenceStore.getSteps (index), sequenceStore.getStartNote(),
                                   rate != nullptr ? static_cast<int> (rate->load()) : defaultArpDivision,
                                   swing != nullptr ? swing->load() : 0.0f);
}
