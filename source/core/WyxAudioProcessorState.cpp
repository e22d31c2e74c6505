// What the processor keeps and restores: the window settings and controller map files,
// patch files, the default and initialise patches, the host state, and the locks and
// sequences that follow the state tree.

#include "WyxAudioProcessor.h"

#include "core/DataFolders.h"
#include "core/FileSaving.h"
#include "core/GuiSettings.h"
#include "core/HostState.h"
#include "core/LegacyPatch.h"
#include "core/LockState.h"
#include "core/MidiCCMapFile.h"
#include "core/NativeFileNames.h"
#include "core/PatchFile.h"
#include "core/PresetState.h"
#include "core/XmlInput.h"

namespace
{
    const juce::Identifier sequencesType { "SEQUENCES" };
    const juce::Identifier startNoteProperty { "startNote" };

    const juce::String defaultPatchName { "01 Big Saws" };
    const juce::String defaultBankFolder { "Alpha Patches" };
    const juce::String initialisePatchName { "Initialise" };

    const juce::String parameterDataTag { "parameter_data" };

    const juce::XmlElement* findParameterElement (const juce::XmlElement& state, const juce::String& id)
    {
        for (const auto* child : state.getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                return child;

        return nullptr;
    }

    /** A flag of the state (isLockOn): text by its leading whole number or "true", anything
        else as the framework converts it to a boolean. */
    bool isOn (const juce::var& value)
    {
        if (value.isString())
            return XmlInput::leadingInt (value.toString()) != 0 || value.toString().trim().equalsIgnoreCase ("true");

        return static_cast<bool> (value);
    }
} // namespace

//==============================================================================
void WyxAudioProcessor::initialisePersistentState()
{
    guiSettingsFile = juce::File (getGuiSettingsFile());

    // Written as every file the instrument writes (FileSaving): never into a read-only folder.
    // No editor is open yet to tell; the defaults then live in memory.
    if (! guiSettingsFile.existsAsFile())
        createDefaultGuiSettingsFile();

    loadGuiSettings();

    midiCCFile = juce::File (getMidiCCFile());

    const auto preset = parameters.state.getOrCreateChildWithName (PresetState::type, nullptr);

    if (! preset.hasProperty (PresetState::name) && wrapperType != wrapperType_AAX)
        loadDefaultPreset();

    const auto windowProperties = parameters.state.getOrCreateChildWithName (GuiSettings::pluginPropertiesType, nullptr);

    if (! windowProperties.hasProperty (GuiSettings::Property::pluginWidth))
        loadGuiSettings();

    parameters.state.getOrCreateChildWithName (sequencesType, nullptr);
    updateLocksFromState();
}

//==============================================================================
void WyxAudioProcessor::createDefaultGuiSettingsFile()
{
    GuiSettings::fillDefaults (guiSettings);
    GuiSettings::write (guiSettings, guiSettingsFile);
}

void WyxAudioProcessor::loadGuiSettings()
{
    GuiSettings::read (guiSettings, guiSettingsFile);
    auto properties = parameters.state.getOrCreateChildWithName (GuiSettings::pluginPropertiesType, nullptr);
    GuiSettings::toProperties (GuiSettings::getSettings (guiSettings), properties);
    GuiSettings::normalSizeToProperties (GuiSettings::getNormalSize (guiSettings), properties);
}

void WyxAudioProcessor::saveGuiSettings()
{
    GuiSettings::read (guiSettings, guiSettingsFile);
    const auto properties = parameters.state.getChildWithName (GuiSettings::pluginPropertiesType);
    const auto settings = GuiSettings::fromProperties (properties);
    GuiSettings::setSettings (guiSettings, settings);
    GuiSettings::setNormalSize (guiSettings, settings.extend != 0 ? GuiSettings::normalSizeFromProperties (properties)
                                                                  : std::nullopt);
    GuiSettings::write (guiSettings, guiSettingsFile);
}

void WyxAudioProcessor::keepWhatClosingKeeps()
{
    saveGuiSettings();
    sequenceExport.remove();
}

bool WyxAudioProcessor::createDefaultMidiCCFile()
{
    juce::XmlElement defaults (MidiCCMapFile::rootTag);
    MidiCCMapFile::fillDefaults (defaults);
    return MidiCCMapFile::create (defaults, midiCCFile);
}

/** The bindings act from the start, with or without an editor. A map is written only where
    none stands: whatever else is there is the user's and is left as it is, also a map that
    another instance wrote after this one found none (it is read then). */
void WyxAudioProcessor::loadMidiCCMap()
{
    midiCCHandler.setEngineListenerFinder ([this] (juce::RangedAudioParameter& parameter)
    {
        std::vector<SimpleParam*> linked;
        findParamsLinkedTo (parameter, linked);
        return std::vector<juce::AudioProcessorParameter::Listener*> (linked.begin(), linked.end());
    });

    midiCCHandler.setHostListeners (&hostListeners);
    midiCCHandler.onNotSaved = [this] (const juce::String& reason) { sendActionMessage (mapNotSavedMessage + "," + reason); };

    if (midiCCHandler.reload() == MidiCCMapFile::Found::nothing && ! createDefaultMidiCCFile())
        midiCCHandler.reload();
}

//==============================================================================
bool WyxAudioProcessor::loadPatchFile (const juce::File& file)
{
    patchJustLoaded = true;

    // Marked before the values arrive, whose read-outs it holds back; a file that changes nothing
    // is no change of the sound.
    const auto previousChange = patchChangeTime.load();
    markPatchChange();
    const auto loaded = readPatchFile (file);

    if (! loaded)
        patchChangeTime = previousChange;

    return loaded;
}

bool WyxAudioProcessor::readPatchFile (const juce::File& file)
{
    // A name that is not UTF-8 is found by its bytes (NativeFileNames).
    if (! NativeFileNames::isRegularFile (file))
        return false;

    // A patch's values are the musician's choice: one undo step, or part of the load that reads it.
    const ParameterUndoManager::Edit edit { &undoManager };

    // The browser lists patch files whatever the letter case of their extension: such a
    // file loads as it is listed ("Pad.XML").
    const auto extension = file.getFileExtension();

    if (extension.equalsIgnoreCase (PatchFile::extension))
        return loadPatchXml (file);

    if (extension.equalsIgnoreCase (LegacyPatch::extension))
        return loadLegacyPatch (file);

    return false;
}

void WyxAudioProcessor::markPatchChange() noexcept
{
    patchChangeTime = juce::Time::getMillisecondCounterHiRes();
}

double WyxAudioProcessor::millisecondsSincePatchChange() const noexcept
{
    return juce::Time::getMillisecondCounterHiRes() - patchChangeTime.load();
}

bool WyxAudioProcessor::loadPatchXml (const juce::File& file)
{
    const auto patch = XmlInput::parseFile (file);

    if (patch == nullptr || ! PatchFile::isVymPatch (*patch))
        return false;

    const auto* data = XmlInput::findChildIgnoringCase (*patch, parameterDataTag);

    if (data == nullptr)
        return false;

    applyPatchValues (*data, patchVoiceParameterIDs());

    if (! arpLock)
        applyPatchSequences (*data);

    applyPatchValues (*data, patchGlobalParameterIDs());
    return true;
}

void WyxAudioProcessor::applyPatchValues (const juce::XmlElement& data, const juce::StringArray& ids)
{
    for (const auto& id : ids)
    {
        auto* parameter = parameters.getParameter (id);

        if (parameter == nullptr || (fxLock && isFxLockParameter (id)) || (arpLock && isArpLockParameter (id)))
            continue;

        // A value the patch lacks keeps the current one.
        if (const auto* element = XmlInput::findChildIgnoringCase (data, id))
            PatchFile::applyValue (*parameter, element->getAllSubText());
    }
}

void WyxAudioProcessor::applyPatchSequences (const juce::XmlElement& data)
{
    auto sequences = parameters.state.getChildWithName (sequencesType);

    if (! sequences.isValid())
        return;

    for (int index = 0; index < SequenceStore::numSequences; ++index)
    {
        // A sequence the patch lacks stays as it is.
        const auto* notes = XmlInput::findChildIgnoringCase (data, index == 0 ? "arpSeq1Notes" : "arpSeq2Notes");

        if (notes == nullptr)
            continue;

        // A patch saved during a recording holds the sequence as it was before REC: read back
        // at once, it leaves the recording going on.
        auto sequence = SequenceStore::makeSequenceTree (index, *notes);

        if (isAsBeforeRecording (index, sequence))
            continue;

        const auto type = SequenceStore::typeForIndex (index);
        sequences.removeChild (sequences.getChildWithName (type), &undoManager);
        sequences.addChild (sequence, index, &undoManager);
    }
}

bool WyxAudioProcessor::loadLegacyPatch (const juce::File& file)
{
    // Read first: a file that cannot be read, or holds no legacy patch, changes nothing.
    const auto text = LegacyPatch::readText (file);
    const auto values = text.has_value() ? LegacyPatch::splitValues (*text) : std::nullopt;

    if (! values.has_value())
        return false;

    loadPatchXml (juce::File (getInitialisePatchFile()));
    LegacyPatch::apply (*values, parameters);
    return true;
}

void WyxAudioProcessor::catchUpRecordedSequences()
{
    // Saving writes the sequences as the arpeggiator has them now, a recording included, and
    // ends or stores nothing. Only the message thread takes the audio thread's latest steps;
    // from another thread the store is at most one report interval behind.
    if (juce::MessageManager::existsAndIsCurrentThread())
        takeRecordedSequences();
}

juce::Result WyxAudioProcessor::savePatchFile (const juce::File& file)
{
    catchUpRecordedSequences();

    auto patch = createEmptyPatchXml();
    auto* data = patch.getChildByName (parameterDataTag);

    for (const auto& id : patchVoiceParameterIDs())
        if (auto* parameter = parameters.getParameter (id))
            data->prependChildElement (PatchFile::makeValueElement (id, *parameter).release());

    for (const auto& id : patchGlobalParameterIDs())
        if (auto* parameter = parameters.getParameter (id))
            data->addChildElement (PatchFile::makeValueElement (id, *parameter).release());

    for (int index = 0; index < SequenceStore::numSequences; ++index)
        data->addChildElement (sequenceStore.toXml (index).release());

    return FileSaving::replace (file, [&patch] (juce::OutputStream& out) { patch.writeTo (out); });
}

bool WyxAudioProcessor::loadNamedPatch (const juce::File& file, int index)
{
    const ParameterUndoManager::Edit edit { &undoManager, patchChangeStep };

    const auto loaded = loadPatchFile (file);

    if (loaded)
    {
        auto preset = parameters.state.getOrCreateChildWithName (PresetState::type, nullptr);
        preset.setProperty (PresetState::name, file.getFileNameWithoutExtension(), &undoManager);

        // The folder and the file's own name go with the index: undo brings back where PREV
        // and NEXT step from, also when the file is gone or shares its name with another.
        if (index >= 0)
        {
            preset.setProperty (PresetState::filePath, file.getParentDirectory().getFullPathName(), &undoManager);
            preset.setProperty (PresetState::fileName, file.getFileName(), &undoManager);
            preset.setProperty (PresetState::index, index, &undoManager);
        }
    }

    return loaded;
}

juce::Result WyxAudioProcessor::savePatchAs (const juce::File& chosen, const std::function<int (const juce::File&)>& positionOf)
{
    // A recording that has filled its sequence is a step of the history before this one, and
    // the patch holds it.
    storeFilledRecordings();
    const auto file = PatchFile::withPatchExtension (chosen);

    if (const auto written = savePatchFile (file); written.failed())
        return written;

    // PREV, NEXT and LOAD go on from the saved patch; UNDO brings back the patch before.
    if (! loadNamedPatch (file, positionOf ? juce::jmax (0, positionOf (file)) : -1))
        return juce::Result::fail ("It was written but could not be read back.");

    return juce::Result::ok();
}

void WyxAudioProcessor::loadDefaultPreset()
{
    auto preset = parameters.state.getOrCreateChildWithName (PresetState::type, nullptr);
    preset.setProperty (PresetState::name, defaultPatchName, nullptr);
    preset.setProperty (PresetState::filePath, juce::File (getPatchesFolder()).getChildFile (defaultBankFolder).getFullPathName(), nullptr);
    preset.setProperty (PresetState::fileName, defaultPatchName + PatchFile::extension, nullptr);
    preset.setProperty (PresetState::index, 0, nullptr);

    const juce::File folder (preset[PresetState::filePath].toString());
    loadPatchFile (folder.getChildFile (preset[PresetState::fileName].toString()));
}

bool WyxAudioProcessor::hasUntouchedStartUpSound() const
{
    if (! awaitingHostState)
        return false;

    const auto& all = getParameters();

    for (int i = 0; i < all.size(); ++i)
        if (all[i]->getValue() != startUpValues[static_cast<size_t> (i)])
            return false;

    return true;
}

void WyxAudioProcessor::startUndoHistory()
{
    undoManager.clearUndoHistory();
}

bool WyxAudioProcessor::initialisePatch()
{
    const ParameterUndoManager::Edit edit { &undoManager, patchChangeStep };

    // A recording in progress ends first, unstored, as before any other patch.
    updateArpSequenceChoice();

    // The lock is released in the state too, so that the flag and the "LOCKS" child agree.
    auto locks = parameters.state.getChildWithName (LockState::type);

    if (locks.isValid())
        locks.setProperty (LockState::fxLock, false, &undoManager);

    fxLock = false;

    const bool loaded = loadPatchFile (juce::File (getInitialisePatchFile()));

    // The patch is named "Initialise" even when its file is missing.
    auto preset = parameters.state.getChildWithName (PresetState::type);

    if (preset.isValid())
        preset.setProperty (PresetState::name, initialisePatchName, &undoManager);

    return loaded;
}

//==============================================================================
void WyxAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (standalone)
        return;

    // A recording that filled its sequence ended on the audio thread; the message thread stores
    // it at its next turn. Asked on that thread before then, the state holds it as it will be
    // stored. (From another thread the store follows a recording one report behind, and a save
    // holds the sequence as it was before REC until the take is stored.)
    const auto filled = juce::MessageManager::existsAndIsCurrentThread() ? filledRecording() : -1;
    catchUpRecordedSequences();

    // Nothing here calls into the host: it asked for the state and may hold a lock of its own
    // while it waits for it. A value that a learnt controller set and the message thread has
    // not told the host yet is in the state all the same (writeCurrentValues); the host hears
    // of it with its block (VST3) or from the message thread's relay, a moment later.
    auto state = parameters.copyState();
    writeCurrentValues (state);
    state.removeChild (state.getChildWithName (sequencesType), nullptr);
    state.appendChild (sequenceStore.copySequencesTree (filled >= 0 ? SequenceStore::Recording::asRecorded
                                                                    : SequenceStore::Recording::asBefore), nullptr);

    if (filled >= 0)
        writeTakeSwitches (state, filled);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

/** The copy holds every parameter's value as it is now: one that a learnt controller set a
    moment ago is missing from the value tree until the message thread has announced it. */
void WyxAudioProcessor::writeCurrentValues (juce::ValueTree& state) const
{
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            writeValue (state, ranged->paramID, ranged->convertFrom0to1 (ranged->getValue()));
}

void WyxAudioProcessor::writeValue (juce::ValueTree& state, const juce::String& id, float plain)
{
    if (auto child = state.getChildWithProperty ("id", id); child.isValid())
        child.setProperty ("value", plain, nullptr);
}

void WyxAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    patchJustLoaded = true;

    if (standalone)
        return;

    markPatchChange();
    awaitingHostState = false;

    // A chunk far larger than any this processor writes is refused unread.
    if (auto xml = sizeInBytes <= HostState::maxChunkBytes ? XmlInput::parseBinaryChunk (data, sizeInBytes) : nullptr)
    {
        // The sequences are the state's from here on: a recording in progress ends unkept.
        updateArpSequenceChoice();
        const bool wholeState = xml->getTagName() == parameters.state.getType().toString();

        if (wholeState)
        {
            // News of a value moved on the audio thread, read before this restore and told after
            // it, would tell the editor and a VST2 host the older value after the restored one.
            // The restore waits for news on its way, a while: a host may hold the news up (its
            // message thread waiting for the thread that restores). News held up longer is told
            // after the restore and the restored value after it (SimpleParam::announce); the
            // musician's undo step, which the news of a switch turned off joins, takes no part of it.
            const std::unique_lock turn (newsOrRestore, newsWait);
            const auto kept = HostState::keepKnown (*xml, parameters);
            parameters.replaceState (juce::ValueTree::fromXml (kept));
            setRestoredValues (kept);
            parameters.state.getOrCreateChildWithName (sequencesType, nullptr);

            auto properties = parameters.state.getChildWithName (GuiSettings::pluginPropertiesType);
            GuiSettings::clampProperties (properties);
        }

        applySequencesFromState (wholeState);
    }

    updateLocksFromState();
    startUndoHistory();
    presetChanged = true;
}

void WyxAudioProcessor::setRestoredValues (const juce::XmlElement& state)
{
    // The framework's restore sets a value only where it differs from the last one it was told
    // of. A value that the audio thread moved a moment ago (a learnt controller, a switch that
    // the other one turned off) is told of by the message thread later, so a restore arriving
    // before that would pass it over and keep the moved value. Each value is compared with the
    // one the parameter holds instead. A value the state lacks is the default, as a fresh
    // instance restoring the same state has it.
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto* child = findParameterElement (state, ranged->paramID);
        const float restored = child != nullptr && child->hasAttribute ("value")
                                   ? ranged->convertTo0to1 (static_cast<float> (child->getDoubleAttribute ("value")))
                                   : ranged->getDefaultValue();

        if (ranged->convertFrom0to1 (ranged->getValue()) != ranged->convertFrom0to1 (restored))
            ranged->setValueNotifyingHost (restored);
    }
}

void WyxAudioProcessor::applySequencesFromState (bool wholeState)
{
    // A whole state brings its own sequences: one it was saved without is none, whatever this
    // instance held before, so that the state plays, shows and saves again as it was saved.
    const auto sequences = parameters.state.getChildWithName (sequencesType);

    for (int index = 0; index < SequenceStore::numSequences; ++index)
    {
        const auto sequence = sequences.getChildWithName (SequenceStore::typeForIndex (index));

        if (! sequence.isValid())
        {
            if (wholeState)
                sequenceStore.removeSequence (index);
        }
        else if (const auto xml = sequence.createXml())
        {
            sequenceStore.loadSequences (index, *xml);
        }
    }

    if (sequences.hasProperty (startNoteProperty))
        sequenceStore.setStartNote (XmlInput::leadingInt (sequences[startNoteProperty].toString()));
    else if (wholeState)
        sequenceStore.resetStartNote();
    else
        return;

    // The arpeggiator takes the restored start note at the start of the next block.
    sendStartNoteToArpeggiator (sequenceStore.getStartNote());
}

//==============================================================================
bool WyxAudioProcessor::isLockOn (const juce::ValueTree& state, const juce::Identifier& lock)
{
    return isOn (state.getChildWithName (LockState::type).getProperty (lock, false));
}

void WyxAudioProcessor::updateLocksFromState()
{
    fxLock = isLockOn (parameters.state, LockState::fxLock);
    arpLock = isLockOn (parameters.state, LockState::arpLock);
}

void WyxAudioProcessor::endRecordingOfChangedSequence (int index)
{
    // The musician's UNDO or REDO takes the sequence being recorded somewhere else: what the
    // recording made so far would be counted from a note that is gone, so it ends unkept, as a
    // load ends it, and the sequence is what the change brings. Within an UNDO or REDO that is
    // known once the whole step is done: it may take a sequence out and put the same one back.
    if (recordingSequence.load() != index)
        return;

    if (steppingHistory)
        sequenceChangedInHistory = true;
    else
        updateArpSequenceChoice();
}

void WyxAudioProcessor::stepThroughHistory (const std::function<void()>& step)
{
    // A recording that has filled its sequence is a step of the history before this one.
    storeFilledRecordings();
    const auto index = recordingSequence.load();
    sequenceChangedInHistory = false;

    {
        const juce::ScopedValueSetter<bool> stepping (steppingHistory, true);
        step();
    }

    if (! std::exchange (sequenceChangedInHistory, false) || index < 0 || recordingSequence.load() != index)
        return;

    // Left as it was when REC was pressed (a patch saved before or during the recording, taken
    // back or brought again): the recording goes on.
    const auto sequence = parameters.state.getChildWithName (sequencesType).getChildWithName (SequenceStore::typeForIndex (index));

    if (isAsBeforeRecording (index, sequence))
        return;

    updateArpSequenceChoice();
    loadSequenceFromState (index);
}

void WyxAudioProcessor::loadSequenceFromState (int index)
{
    // Absent from the state (the undo of the first recording or patch that brought it): the
    // sequence holds no steps.
    const auto type = SequenceStore::typeForIndex (index);
    const auto sequence = parameters.state.getChildWithName (sequencesType).getChildWithName (type);

    if (! sequence.isValid())
        sequenceStore.loadSequences (index, juce::XmlElement (type.toString()));
    else if (const auto xml = sequence.createXml())
        sequenceStore.loadSequences (index, *xml);
}

bool WyxAudioProcessor::isAsBeforeRecording (int index, const juce::ValueTree& sequence) const
{
    const auto before = sequenceStore.getBeforeRecording();

    if (recordingSequence.load() != index || before.index != index)
        return false;

    return before.sequence.isValid() ? sequence.isEquivalentTo (before.sequence) : sequence.getNumChildren() == 0;
}

void WyxAudioProcessor::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (const auto index = SequenceStore::indexForType (child.getType()))
    {
        endRecordingOfChangedSequence (*index);

        // A recording that goes on is what the store follows.
        if (recordingSequence.load() == *index)
            return;

        if (const auto xml = child.createXml())
            sequenceStore.loadSequences (*index, *xml);
    }
    else if (child.hasType (LockState::type))
    {
        updateLocksFromState();
    }
}

void WyxAudioProcessor::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (const auto index = SequenceStore::indexForType (child.getType()))
    {
        endRecordingOfChangedSequence (*index);

        // Taken out for good: the sequence holds no steps. One put back in its place at once is
        // loaded as it comes.
        if (recordingSequence.load() != *index && ! parent.getChildWithName (child.getType()).isValid())
            loadSequenceFromState (*index);
    }
    else if (child.hasType (LockState::type))
    {
        updateLocksFromState();
    }
}

void WyxAudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (tree.hasType (LockState::type))
        updateLocksFromState();
}

void WyxAudioProcessor::valueTreeRedirected (juce::ValueTree&)
{
    updateLocksFromState();
}
