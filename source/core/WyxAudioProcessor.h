#pragma once

/*
    The VYM processor: the object a host creates for every instance.

    It owns the host parameters (a value-tree state of type "PARAMETERS"), the
    engine's processing tree (this object is its root node), the global engine
    parameters and the queues that cross threads:

      host / editor / patch  --setValue-->  host parameter  --listener-->  SimpleParam
           SimpleParam  --queue callback-->  parameterFifo  --block start, tick, event-->  value callback
                                                      (smoothed: rampingParams  --one step each control tick-->  value callback)

      audio thread  --noteLampFifo, thirdButtonFifo, fifthButtonFifo, flags-->  editor timer

      controller message  --midiCCHandler's table-->  host parameter (learn mode: its queue)

    processBlock() reads the host's play head and then renders sample by sample, taking
    each MIDI event just before its own sample. A new value of an unsmoothed parameter (a
    switch, a selector) acts where it arrives: at the block's start when it came before the
    block, at a learnt controller's own sample. A smoothed parameter's ramp (MASTER's too)
    steps on a control clock of the audio's own, a tick every 32 samples at 48 kHz (as
    often a second at any rate) counted from the first sample after prepareToPlay(), so a
    render sounds the same however the host cuts it into blocks; MASTER's gain moves on
    from each tick's value to the next one sample by sample. The effects' gains (Delay Mix,
    Delay Feedback, Reverb Mix, Reverb Decay) glide to a new value sample by sample over
    effectFadeSeconds from where it acts. What was set before the first block after
    prepareToPlay() sounds from that block's first sample: its ramps, the voice's smoothers and
    the effects' gains start at their targets.
*/

#include "core/HostListeners.h"
#include "core/MidiCCHandler.h"
#include "core/MidiLearnControl.h"
#include "core/ParameterUndoManager.h"
#include "core/SimpleParam.h"
#include "core/SlotFifo.h"
#include "engine/LowCutFilter.h"
#include "engine/GainFade.h"
#include "engine/ModulatedDelayLine.h"
#include "engine/NoiseSource.h"
#include "engine/OversampledSaturator.h"
#include "engine/SimpleObject.h"
#include "engine/SequenceExportFile.h"
#include "engine/SequenceStore.h"
#include "engine/SimpleVoice.h"
#include "engine/StereoReverb.h"
#include "engine/TripleBuffer.h"
#include "engine/WaveShapeBank.h"
#include "engine/ZDJuce_Arpeggiator.h"
#include "engine/wyxvoice.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

class WyxAudioProcessor : public juce::AudioProcessor,
                          public juce::AudioProcessorParameter::Listener,
                          public juce::ActionBroadcaster,
                          public SimpleObject,
                          public juce::ValueTree::Listener
{
public:
    WyxAudioProcessor();
    /** standaloneMode decides the "bpm" parameter and the host-tempo handling. */
    explicit WyxAudioProcessor (bool standaloneMode);
    ~WyxAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (bool standaloneMode);

    //==============================================================================
    const juce::String getName() const override { return "VYM"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Registered with no parameter: neither is ever called.
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override {}

    //==============================================================================
    // Persistence (WyxAudioProcessorState.cpp; message thread): window settings, the
    // controller map file, patches, host state. The locks follow the state's "LOCKS"
    // child, and sequences added to its "SEQUENCES" child reach sequenceStore.
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** Loads an ".xml" or legacy ".vym" patch (extensions exactly so); raises patchJustLoaded
        in every case and, when a patch was applied, marks a patch change. Returns true when a
        patch was applied. */
    bool loadPatchFile (const juce::File& file);
    /** loadPatchFile without its notes of a patch change. */
    bool readPatchFile (const juce::File& file);
    bool loadPatchXml (const juce::File& file);
    /** Writes the current sound as a patch in place of the file (FileSaving::replace: never a
        read-only file or a folder); on failure the file is unchanged and the result says why. */
    juce::Result savePatchFile (const juce::File& file);
    /** A patch chosen in the browser, or stepped to, as one undo step of its own: loads it and,
        only when that worked, names the patch after the file and, when index is not negative,
        stores the file's folder, its own name (with the extension) and index as its place in
        that folder. Values, sequences, name, folder, file name and index are all in the undo
        history when this returns. INIT leaves the place as it is. */
    bool loadNamedPatch (const juce::File& file, int index = -1);
    /** SAVE: writes the chosen file (".xml" appended when it lacks it) and loads it back as
        loadNamedPatch does: only when both worked, the saved patch is the current one, its
        name, folder and place there (positionOf, asked once the file is written; without it
        the folder and place stay) in one undo step with its reload. On failure the result
        says why. */
    juce::Result savePatchAs (const juce::File& chosen, const std::function<int (const juce::File&)>& positionOf = {});
    /** The first factory patch; "PRESET" names it even when its file is missing. */
    void loadDefaultPreset();
    /** INIT: ends a step recording, releases the effects lock, loads "Initialise.xml" and names
        the patch "Initialise" (also when that file is missing). True when the file was loaded. */
    bool initialisePatch();
    /** The head of the action message "<head>,<reason>" the processor sends its listeners (an
        open editor) when a change of the controller map could not be written to its file. */
    static inline const juce::String mapNotSavedMessage { "ccMapNotSaved" };
    /** Whether the state tree's "LOCKS" child holds the lock on (LockState::fxLock or arpLock).
        Text, as a restored state holds every value, is on when it starts with a whole number
        other than 0, read as atoi does ("1", "-2", "3x"; "0.5" reads 0 and is off), or is "true"
        in any letter case; a boolean is itself, and a number kept as a number is on when it is
        not 0 (0.5 is on). Missing, and anything else, is off. The one reading of the flag, for
        the processor and the editor alike. */
    static bool isLockOn (const juce::ValueTree& state, const juce::Identifier& lock);
    /** The name of the undo steps that change the whole sound: a patch loaded by name, INIT. */
    static inline const juce::String patchChangeStep { "Patch change" };
    /** Notes that the whole sound changes now (a patch load, a state restored, a patch change
        undone or redone): the editor's read-out holds parameter read-outs back for a while from
        here. Any thread. */
    void markPatchChange() noexcept;
    /** The time since the last markPatchChange; very long when there was none. Any thread. */
    double millisecondsSincePatchChange() const noexcept;
    /** True while no host state was restored and every host parameter still holds the value it
        had when construction ended (the start-up patch's): only then may an opening editor load
        the start-up patch, which then changes nothing. */
    bool hasUntouchedStartUpSound() const;
    /** The undo history starts here: nothing done before can be undone. Called once the
        start-up sound stands (construction), after a restored host state and when the first
        editor has opened. Message thread. */
    void startUndoHistory();
    /** Message thread: true for the first editor this instance opens, false ever after. */
    bool takeFirstEditorOpening() noexcept { return std::exchange (firstEditorPending, false); }

    void createDefaultGuiSettingsFile();
    void loadGuiSettings();
    void saveGuiSettings();
    /** For an end that cannot close the window (its display gone): writes the window settings
        and removes a drag's export folder, as the processor's destruction does. Message thread. */
    void keepWhatClosingKeeps();
    /** Writes the map with every parameter unbound where nothing stands at its path; false
        when anything stands there (nothing is replaced) or it could not be written. */
    bool createDefaultMidiCCFile();
    /** Reads "cc.xml" and applies its bindings; writes the default map only where nothing stands. */
    void loadMidiCCMap();

    //==============================================================================
    // Note and controller entry (audio thread, and the editor's test note).
    void noteOn (int note, int velocity, int channel, int sampleOffset);
    /** second: the release velocity of a MIDI note-off (the test note passes 64); nothing uses it. */
    void noteOff (int note, int second) override;
    using SimpleObject::noteOn;
    void setSustainPedal (bool down);
    void setPitchWheel (int value);
    void setChannelPressure (int value);
    void handleController (int controllerNumber, int value);
    /** A controller other than the sustain pedal: learnt in learn mode, applied otherwise; the
        channel mode messages (120 ... 127) are neither. */
    void controllerMessage (int controllerNumber, int value);
    /** 123 All Notes Off (and 124 ... 127, which end the notes too): every held key goes up as
        its note-off would, a key pressed twice included; the arpeggio stops unless the sustain
        pedal holds it. */
    void allNotesOff();
    /** 120 All Sound Off: silence at once, whatever holds the notes: the voice, the arpeggio and
        the tails of the delay and the reverb. The keys count as released; the pedal stays down. */
    void allSoundOff();
    /** 121 Reset All Controllers: pitch wheel to its centre, no pressure, sustain pedal up. */
    void resetAllControllers();
    void pushNoteLamp (uint8_t value);

    /** The front panel's note button (message thread): 1 starts middle C, anything else ends it. */
    void playTestNote (float value);
    /** The standalone channel menu (message thread): id 1 all channels, 2..17 channels 1..16. */
    void setMidiChannel (int menuId);

    /** Pushes a changed engine parameter to the audio thread, at most once until it is applied. */
    void queueParameter (SimpleParam* param);

    /** Binds a global engine parameter (callback, queue callback, first queueing, tree node) and keeps it. */
    SimpleParam* addGlobalParameter (std::unique_ptr<SimpleParam> param, std::function<void (float)> callback,
                                     const juce::String& id);

    bool isStandalone() const noexcept { return standalone; }

    //==============================================================================
    // Global engine parameters: tempo, arpeggiator sample rate and the effect setters
    // (the effect lock holds back patch loads, not these: every value set here is heard).
    void setTempo (float bpm);
    void setArpSampleRate (int sampleRate);
    void setFxLock (bool locked) noexcept { fxLock.store (locked); }
    void setDelayMix (float v);
    void setDelayFeedback (float v);
    void setDelayHighpass (float v);
    void setDelaySyncEnabled (float v);
    void applyDelayTime (bool left);
    void applyDelaySyncTime (bool left);
    float getSyncedDelaySamples (float rateIndex) const;
    void prepareDelays (int sampleRate);
    void setReverbSize (float v);
    void setReverbDamping (float v);
    void setReverbDecay (float v);
    void setReverbLevel (float v);

    /** Message thread: tells the host and the editor of the arpeggiator switch that the other
        one turned off, and the values learnt controllers set (the engine holds them already). */
    void deliverSwitchChanges();

    /** The host's listeners stand behind one of the processor's own (HostListeners), which
        tells a VST3 host of the audio thread's moves from the audio thread. */
    void addListener (juce::AudioProcessorListener* listener) override;
    void removeListener (juce::AudioProcessorListener* listener) override;

    //==============================================================================
    // Arpeggiator and step sequences, for the editor (message thread). Requests reach the
    // audio thread through the command queue; what the audio thread reports comes back
    // through atomics that deliverArpReports() picks up.

    /** Starts (record != 0) or ends recording sequence 0 or 1; an end with commit stores the
        sequence in the state at once, as one undo step, selects its mode and switches the
        arpeggiator on. Starting one ends a recording of the other sequence with commit. finished
        marks a recording that filled its sequence (the editor resets its record control). */
    void selectArpSequence (int sequence, int record, bool commit, bool finished);
    /** Before another patch or a host state arrives: ends a running recording without keeping
        it. The sequence is again what it held when the recording started, until what arrives
        brings its own. */
    void updateArpSequenceChoice();
    /** The rest and tie controls: append a rest or a tie to the sequence being recorded. */
    void recordArpRest();
    void recordArpTie();
    /** The arpeggiator lock of the editor. */
    void setArpLocked (bool locked);
    /** Writes sequence n (0 or 1) as "seq1.mid" / "seq2.mid" for dragging out, in a folder of its
        own, and removes the file of the export before; an invalid File (and nothing removed) when
        the sequence holds no steps, an invalid File when the export failed. The last file is
        removed when the processor goes. */
    juce::File exportArpSequenceAsMidi (int n);
    /** The sequence being recorded, -1 for none. */
    int getRecordingSequence() const noexcept { return recordingSequence.load(); }
    /** Carries the audio thread's reports (a recording that filled its sequence, recorded
        steps, the start note) to the message thread. Called by a timer. */
    void deliverArpReports();
    /** UNDO or REDO: step runs the undo manager's. A recording goes on unless the step changes
        the sequence being recorded; then it ends unkept, and the sequence is what the step brings. */
    void stepThroughHistory (const std::function<void()>& step);
    /** The step display of a sequence, while the editor is open. */
    void setSequencePosition (int sequence, int step);


    //==============================================================================
    // MIDI learn and the controller map (message thread unless said otherwise).

    /** Switches learn mode on or off (the editor's CC button and its keyboard command). */
    void setMidiLearnMode (bool on);
    /** Makes a touched control the learn target: clears the mark of the previous target
        (when it is another control), then stores the parameter and the control. */
    void setMidiLearnTarget (juce::RangedAudioParameter* parameter, MidiLearnControl* control);
    /** Removes the controller binding of a parameter (a learn-mode double-click), if it has one. */
    void clearMidiMapping (juce::RangedAudioParameter* parameter);
    /** Removes every controller binding (after the editor's confirmation). */
    void clearAllMidiMappings();
    /** An opening editor hands over its learnable controls; "cc.xml" is read again and applied. */
    void setLearnableControls (const juce::Array<MidiLearnControl*>& controls);
    /** A closing editor: every control pointer is dropped and learn mode is switched off. */
    void releaseLearnableControls();
    MidiLearnControl* getLearnTargetControl() const noexcept { return learnTargetControl.load(); }
    juce::RangedAudioParameter* getLearnTargetParameter() const noexcept { return learnTargetParameter.load(); }

    std::atomic<bool> midiLearnActive { false };
    std::atomic<juce::RangedAudioParameter*> learnTargetParameter { nullptr };
    std::atomic<MidiLearnControl*> learnTargetControl { nullptr };

    //==============================================================================
    // Host, editor and MIDI state.
    bool awaitingHostState = true;
    int64_t hostSamplePosition = 0;
    std::atomic<bool> editorOpen { false };
    IndicatorFifo noteLampFifo;
    IndicatorFifo thirdButtonFifo;
    IndicatorFifo fifthButtonFifo;
    std::array<std::atomic<int32_t>, 2> sequencePosition { -1, -1 };
    std::array<std::atomic<bool>, 2> sequenceFinished { false, false };
    std::atomic<int32_t> midiChannel { 0 };
    std::atomic<bool> midiChannelChanging { false };
    std::atomic<bool> presetChanged { false };
    float masterVolume = 0.5f;
    /** MASTER as the output takes it, sample by sample: each control tick's value is reached by
        the next tick. None (-1) before the first block. */
    GainFade outputVolume { -1.0 };
    /** The gain the effects judge their rest by: the louder end of the running MASTER move. */
    double effectsVolume = -1.0;
    SimpleParam* masterVolumeParam = nullptr;

    // Settings documents, parameters and undo.
    juce::XmlElement guiSettings { "GuiSettings" };
    ParameterUndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    ParameterFifo parameterFifo;

    // Files of the data folders, the controller map document and the step sequences.
    juce::File guiSettingsFile;
    juce::File midiCCFile;
    juce::XmlElement midiCCMappings { "MidiCCMappings" };
    HostListeners hostListeners { *this, wrapperType == wrapperType_VST3 };
    MidiCCHandler midiCCHandler { parameters, midiCCMappings, midiCCFile, learnTargetParameter, learnTargetControl };
    SequenceStore sequenceStore;
    SequenceExportFile sequenceExport;

    // Global engine state.
    SimpleParam* assignmentModeParam = nullptr;
    SimpleParam* controlModeParam = nullptr;
    SimpleParam* bpmParam = nullptr;
    SimpleParam* arpSyncRateParam = nullptr;
    SimpleParam* arpModeParam = nullptr;
    SimpleParam* arpStateParam = nullptr;
    SimpleParam* arpOctavesParam = nullptr;
    SimpleParam* arpThirdParam = nullptr;
    SimpleParam* arpFifthParam = nullptr;
    SimpleParam* arpSwingParam = nullptr;
    ZDJuce_Arpeggiator arpeggiator;
    SimpleParam* delayTimeLeftParam = nullptr;
    SimpleParam* delayTimeRightParam = nullptr;
    SimpleParam* delaySyncRateLeftParam = nullptr;
    SimpleParam* delaySyncRateRightParam = nullptr;
    SimpleParam* delayHighpassParam = nullptr;
    SimpleParam* delaySyncToggleParam = nullptr;
    SimpleParam* delayFeedbackParam = nullptr;
    SimpleParam* delayMixParam = nullptr;
    float delayTimeLeft = 0.0f;
    float delayTimeRight = 0.0f;
    float delaySyncRateLeft = 0.0f;
    float delaySyncRateRight = 0.0f;
    float delayHighpassValue = 0.0f;
    bool delaySyncEnabled = false;
    float delayFeedbackValue = 0.0f;
    float delayMixValue = 0.0f;
    /** The gains of the effects as they take them, sample by sample: the mixes (Delay Mix, Reverb
        Mix) and the loop gains (Delay Feedback, Reverb Decay) reach a new value by a glide of
        effectFadeSeconds. */
    GainFade delayMixGain;
    GainFade delayFeedbackGain;
    GainFade reverbLevelGain;
    GainFade reverbDecayGain;
    /** Set while any of the effects' gains moves. */
    bool effectGainsMoving = false;
    SimpleParam* reverbSizeParam = nullptr;
    SimpleParam* reverbDampingParam = nullptr;
    SimpleParam* reverbDecayParam = nullptr;
    SimpleParam* reverbLevelParam = nullptr;
    ModulatedDelayLine delayLeft, delayRight;
    StereoReverb reverb;
    bool hostWasPlaying = false;
    std::atomic<bool> fxLock { false };
    std::atomic<bool> arpLock { false };
    bool sustainPedalDown = false;
    std::atomic<bool> patchJustLoaded { false };
    // When the whole sound last changed, on juce::Time::getMillisecondCounterHiRes's clock.
    std::atomic<double> patchChangeTime { std::numeric_limits<double>::lowest() };
    SimpleVoice* simpleVoice = nullptr;
    wyxvoice* voice = nullptr;
    std::vector<SimpleObject*> engineObjects;
    /** Shared with the other instances of the process; read-only. */
    std::shared_ptr<const WaveShapeBank> waveShapes;
    std::unique_ptr<NoiseSource> noise;
    float voiceGain = 0.4f;
    LowCutFilter lowCutLeft, lowCutRight;
    OversampledSaturator saturator;
    std::vector<int32_t> heldNotes;
    /** Nothing has sounded since All Sound Off emptied the effects: another one leaves them. */
    bool effectsEmptied = false;
    /** The delay and reverb lines are being emptied a slice per sample after All Sound Off; the two
        effects play on meanwhile, what they held before the panic read as silence. */
    bool effectsClearing = false;
    double hostBpm = 0.0;
    double hostPpqPosition = 0.0;

    /** Value every sample of the chain starts from, keeping the effect filters off denormals. */
    static constexpr double chainFloor = 9.7e-8;
    static constexpr double defaultTempo = 120.0;
    /** How long a moved effect gain takes to reach its new value: short enough to follow a hand,
        long enough not to click. */
    static constexpr double effectFadeSeconds = 0.01;

private:
    /** Requests of the message thread, carried out by the audio thread at the start of a block. */
    struct Command
    {
        enum Type : int32_t { none, testNoteOn, testNoteOff, midiChannelChange, arpRecordStart, arpRecordStop,
                              arpRest, arpTie, arpLoadSequence, arpLockChange, arpStartNote };
        Type type = none;
        int32_t value = 0;
        /** arpStartNote: the number of the request. */
        uint32_t request = 0;
    };

    void buildEngineTree();
    void initialisePersistentState();
    void applyPatchValues (const juce::XmlElement& parameterData, const juce::StringArray& ids);
    void applyPatchSequences (const juce::XmlElement& parameterData);
    /** Message thread: tells the host and the editor of an arpeggiator switch that the other
        one (cause) turned off. */
    void announceSwitchOff (SimpleParam& other, const SimpleParam& cause);
    bool loadLegacyPatch (const juce::File& file);
    /** The restored state's sequences and start note to the store; wholeState: the state was
        replaced, and what it lacks is absent afterwards. */
    void applySequencesFromState (bool wholeState);
    /** Every value the restored state holds, also one the framework's restore passed over;
        the default for a value the state lacks. */
    void setRestoredValues (const juce::XmlElement& state);
    void updateLocksFromState();
    void applyCommands();
    void applyMidiChannel (int menuId);

    struct Transport
    {
        bool playing = false;
        int64_t timeInSamples = 0;
    };

    /** The host's tempo and transport at the block start. The tempo of the block whose values
        settle (settling: the first after prepareToPlay) counts as set before the start, and so
        does the first usable one the host gives: the tempo in force until then is a fallback.
        A block without a usable tempo keeps the one in force; a block without time information
        leaves the transport as it was. */
    Transport readPlayHead (bool settling);
    /** The block's tempo (bpm, the host's when tempoGiven) for the voice, the arpeggiator and the
        synced delay, taken at once while it is a fallback or the values settle. */
    void takeTempo (double bpm, bool settling, bool tempoGiven);
    /** A new tempo for the voice, the arpeggiator and the synced delay; atOnce places the delay
        lines at their new lengths instead of gliding there. */
    void takeHostTempo (double bpm, bool atOnce);
    /** Runs change with both delay lines placed at every length it sets, as lengths set before
        the start are, instead of gliding there; afterwards they glide again. The one way a delay
        length is taken at once. */
    template <typename Change>
    void placeDelaysAtOnce (Change&& change)
    {
        delayLeft.jumpOnChange = true;
        delayRight.jumpOnChange = true;
        change();
        delayLeft.jumpOnChange = false;
        delayRight.jumpOnChange = false;
    }
    void updateSamplePosition (Transport transport) noexcept;
    /** One event of the block, unless it is a system message or the channel filter drops it. */
    void handleMidiEvent (const juce::MidiMessageMetadata& metadata, int channelFilter);
    void handleMidiMessage (const juce::MidiMessage& message);
    void channelModeMessage (int controllerNumber);
    /** Restarts the control clock for a rate: the next sample is a control tick. */
    void startControlClock (double rate) noexcept;
    /** Counts one sample of the control clock; on a tick, applyNewValues() then advanceRamps(). */
    void advanceControlClock();
    /** Takes every queued parameter's new value: an unsmoothed one acts now, a smoothed one is
        scheduled for the ramp steps of the ticks to come. */
    void applyNewValues();
    /** How a smoothed parameter's new value is taken: ramped over the ticks to come, or settled
        at once (before the sound starts). */
    enum class ValueTaking { ramped, settled };
    /** Pops every queued parameter and takes its new value; an unsmoothed one acts at once. */
    void takeQueuedValues (ValueTaking taking);
    /** Before the sound starts: every queued value and every running ramp acts at once, and the
        voice's smoothers, the output gain and the effects' gains stand at their targets. Values
        that the callbacks queue on the way are taken in the same pass and settle as well, as
        applyNewValues() takes them in its own pass. */
    void settleNewValues();
    /** Every running ramp stands at its target. */
    void settleRamps();
    void scheduleRamp (SimpleParam& param);
    /** One step of every scheduled ramp (a control tick). */
    void advanceRamps();
    /** A control tick: the output gain moves to MASTER's value by the next tick, the effects
        judge their rest by the louder end of that move. */
    void takeMasterVolume();
    /** Hands the gain the output is heard with to the effects' rest decisions. */
    void setEffectsVolume (double volume);
    /** Starts the glide of an effect gain to a new value. */
    void moveEffectGain (GainFade& gain, float value) noexcept;
    /** One step of the effect gains that move, before the effects play this sample. */
    void moveEffectGains() noexcept;
    /** Before the sound starts: the effect gains stand at their values. */
    void settleEffectGains() noexcept;
    void setDelayMixGain (double mix) noexcept;
    void setDelayFeedbackGain (double feedback) noexcept;
    /** Samples from the current one up to the next control tick, the current one included. */
    int64_t samplesUntilNextTick() const noexcept;
    void renderSample (double& left, double& right);
    /** One sample's share of emptying the delay and reverb lines after All Sound Off. */
    void clearEffectsSlice() noexcept;
    void setUpDelayLines();
    void updateMasterVolume();
    void createGlobalParameters();
    void createEffectParameters();
    void createReverbParameters();
    SimpleParam* addGlobal (const char* name, float defaultValue, float minimum, float maximum, int32_t kind,
                            bool smoothed, const juce::String& id, std::function<void (float)> callback);
    void applyArpThird (float v);
    /** ARP STATE: switched on, the arpeggiator takes up the keys that are down; switched off, they
        go back to the key assignment, each as if it had been pressed after the switch. */
    void applyArpState (float v);
    /** The record of a key that is down (velocity, channel) from where its note-on went. */
    ArpStep heldKeyRecord (int32_t pitch, bool arpeggiated) const noexcept;
    void applyArpFifth (float v);
    /** ARP THIRD or FIFTH switched on turns the other one off at the same sample (audio thread). */
    void turnArpSwitchOff (SimpleParam& other, std::atomic<bool>& announcePending, IndicatorFifo& button);
    void applyArpTempo();

    /** Carries switch-offs that the audio thread made to the message thread, which notifies the host. */
    struct SwitchRelay : juce::Timer
    {
        explicit SwitchRelay (WyxAudioProcessor& p) : owner (p) {}
        void timerCallback() override { owner.deliverSwitchChanges(); }
        WyxAudioProcessor& owner;
    };

    const bool standalone;
    bool firstEditorPending = true;
    /** The host parameters' values when construction ended, in parameter order. */
    std::vector<float> startUpValues;
    /** A switch the other one turned off, which the message thread has not told the host of yet. */
    std::atomic<bool> arpThirdOffPending { false };
    std::atomic<bool> arpFifthOffPending { false };
    SwitchRelay switchRelay { *this };
    /** The news of values moved on the audio thread (read, then told) and a host's restore take
        turns, so that news read before a restore is told before it (but see newsWait). */
    std::recursive_timed_mutex newsOrRestore;
    /** How long a restore waits for news on its way: bounded, for a host that restores from
        within the news itself or holds the news up while a thread of its own restores. What
        such news tells after the restore gives way to the restored values. */
    static constexpr std::chrono::milliseconds newsWait { 100 };
    SlotFifo<Command> commandFifo;
    void connectArpeggiator();
    void applyArpCommand (const Command& command);
    /** Starts recording sequence index; a recording of the other one ends first, kept. */
    void startRecording (int index);
    /** Ends the recording of sequence index, if it is the one being recorded: kept, its steps
        are stored at once as one undo step (storeTake). */
    void endRecording (int index, bool keep);
    /** The steps recorded so far (the store follows the recording) go into the state as one
        undo step, with the MODE that plays them and STATE on. Message thread. */
    void storeTake (int sequence);
    /** A recording that filled its sequence has ended on the audio thread: it is stored before
        anything that comes after it (a load, a restore, UNDO, SAVE). Message thread. */
    void storeFilledRecordings();
    /** The sequence whose recording filled it and is not stored yet, else -1. */
    int filledRecording() const noexcept;
    /** The MODE a take of the sequence plays in. */
    static int takeMode (int sequence) noexcept { return ZDJuce_Arpeggiator::sequence1 + sequence; }
    /** STATE is OFF: a take stored now switches it on. */
    bool takeSwitchesStateOn() const;
    /** A saved state holds the MODE and STATE that storing the take of the sequence sets. */
    void writeTakeSwitches (juce::ValueTree& state, int sequence) const;
    /** The keys down now, in the order they were pressed, as the arpeggiator or the voice hold
        them (velocity, channel); returns how many. Audio thread. */
    size_t keysDown (std::array<ArpStep, SimpleVoice::heldCapacity>& keys) const noexcept;
    /** Message thread: the steps the audio thread recorded and its start note, into the store
        (no commit, no undo). */
    void takeRecordedSequences();
    /** Before saving: takeRecordedSequences when on the message thread. */
    void catchUpRecordedSequences();
    void writeCurrentValues (juce::ValueTree& state) const;
    /** A saved state's value of the parameter id, in plain units. */
    static void writeValue (juce::ValueTree& state, const juce::String& id, float plain);
    /** present false: the store holds no tree for the sequence (its steps are then none). */
    void sendSequenceToArpeggiator (int index, const std::vector<ArpStep>& steps, bool present);
    /** The store's start note to the arpeggiator, at the start of the next block. */
    void sendStartNoteToArpeggiator (int32_t note);
    void runArpClock (bool playing, bool& resync) noexcept;
    /** Written by the message thread, and by a host's restore on the thread it calls from. */
    std::atomic<int> recordingSequence { -1 };
    bool takingRecordedSequence = false;
    /** Set while an UNDO or REDO runs: a change of the sequence being recorded is weighed once
        the whole step is done (sequenceChangedInHistory). */
    bool steppingHistory = false;
    bool sequenceChangedInHistory = false;
    /** The state's sequence index changes (UNDO, REDO): a recording of it ends unkept first. */
    void endRecordingOfChangedSequence (int index);
    /** The state's sequence index into the store; none there is a sequence of no steps. */
    void loadSequenceFromState (int index);
    /** True while sequence index is being recorded and the tree holds it as it was before REC. */
    bool isAsBeforeRecording (int index, const juce::ValueTree& sequence) const;
    bool arpLockSent = false;
    int32_t lastSeenStartNote = ZDJuce_Arpeggiator::defaultStartNote;
    /** The number of the last start note sent to the arpeggiator (also by a restore on a host's
        thread): a start note it published before taking that one is out of date. */
    std::atomic<uint32_t> startNoteRequest { 0 };
    /** The arpeggiator's start note as last seen from the message thread: only a change of it is the audio side's. */
    ZDJuce_Arpeggiator::PublishedStartNote lastPublishedStartNote;
    /** The arpeggiator clock's running count of host samples (hostSamplePosition is its value at the block start). */
    int64_t arpClockPosition = 0;
    std::array<uint32_t, 2> sequenceLoadGeneration {};
    std::array<TripleBuffer<ZDJuce_Arpeggiator::SequenceSnapshot>, 2> pendingSequenceLoads;
    std::array<std::atomic<bool>, 2> sequenceFullPending { false, false };
    std::vector<std::unique_ptr<SimpleParam>> globalParams;
    /** The tempo in force: the host's last usable one, 120 BPM before it gave any. */
    double lastValidBpm = defaultTempo;
    /** The host has given a usable tempo since prepareToPlay; until then the tempo is a fallback
        (the last one in force), and the first one it gives is taken at once. */
    bool hostTempoKnown = false;

    /** The control clock: a tick every controlIntervalAtReferenceRate samples at the reference
        rate, as often a second at any other rate (a whole number of samples apart, on average the
        exact share). A smoothed parameter's ramp of 48 steps takes about 32 ms; MASTER, which
        steps twice a tick, about 16 ms. */
    static constexpr int64_t controlIntervalAtReferenceRate = 32;
    static constexpr int64_t controlReferenceRate = 48000;
    /** Moves on by controlReferenceRate a sample; a tick is due once it reaches controlPeriod. */
    int64_t controlClock = controlIntervalAtReferenceRate * controlReferenceRate;
    int64_t controlPeriod = controlIntervalAtReferenceRate * controlReferenceRate;
    /** The parameters whose ramps run, audio thread only; room for every parameter is reserved. */
    std::vector<SimpleParam*> rampingParams;
    /** Set by prepareToPlay(): the next block that has samples takes its values at once. */
    bool valuesSettlePending = true;
    /** The samples of a mix's fade at the current rate. */
    int64_t effectFadeSamples = std::llround (effectFadeSeconds * 48000.0);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WyxAudioProcessor)
};
