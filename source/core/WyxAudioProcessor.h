#pragma once

/*
    The VYM processor: the object a host creates for every instance.

    It owns the host parameters (a value-tree state of type "PARAMETERS"), the
    engine's processing tree (this object is its root node), the global engine
    parameters and the queues that cross threads:

      host / editor / patch  --setValue-->  host parameter  --listener-->  SimpleParam
           SimpleParam  --queue callback-->  parameterFifo  --drained per block-->  value callback

      audio thread  --noteLampFifo, thirdButtonFifo, fifthButtonFifo, flags-->  editor timer

    processBlock() drains the parameter queue, reads the host's play head,
    dispatches the block's MIDI and then renders sample by sample.
*/

#include "core/SimpleParam.h"
#include "core/SlotFifo.h"
#include "engine/NoiseSource.h"
#include "engine/SimpleObject.h"
#include "engine/SimpleVoice.h"
#include "engine/WaveShapeBank.h"
#include "engine/ZDJuce_Arpeggiator.h"
#include "engine/wyxvoice.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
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
    // Note and controller entry (audio thread, and the editor's test note).
    void noteOn (int note, int velocity, int channel, int sampleOffset);
    void noteOff (int note, int second) override;
    using SimpleObject::noteOn;
    void setSustainPedal (bool down);
    void setPitchWheel (int value);
    void setChannelPressure (int value);
    void handleController (int controllerNumber, int value);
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
    // (each effect setter does nothing while the effect lock is on).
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

    /** Message thread: sets the arpeggiator switch that the other one forced off (and tells the host). */
    void deliverSwitchChanges();

    /** Note lengths of the synced delay rates, in quarter notes. */
    static float delaySyncFactor (int index) noexcept;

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
    SimpleParam* masterVolumeParam = nullptr;

    // Settings documents, parameters and undo.
    juce::XmlElement guiSettings { "GuiSettings" };
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    ParameterFifo parameterFifo;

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
    SimpleParam* reverbSizeParam = nullptr;
    SimpleParam* reverbDampingParam = nullptr;
    SimpleParam* reverbDecayParam = nullptr;
    SimpleParam* reverbLevelParam = nullptr;
    float reverbSize = 0.0f;
    float reverbDamping = 0.0f;
    float reverbDecay = 0.0f;
    float reverbLevel = 0.0f;
    bool hostWasPlaying = false;
    std::atomic<bool> fxLock { false };
    std::atomic<bool> arpLock { false };
    bool sustainPedalDown = false;
    std::atomic<bool> patchJustLoaded { false };
    SimpleVoice* simpleVoice = nullptr;
    wyxvoice* voice = nullptr;
    std::vector<SimpleObject*> engineObjects;
    WaveShapeBank waveShapes;
    std::unique_ptr<NoiseSource> noise;
    float voiceGain = 0.4f;
    float lowCutFrequency = 60.0f;
    float lowCutDamping = 1.6f;
    std::array<float, 2> lowCutLow { 0.0f, 0.0f };
    std::array<float, 2> lowCutBand { 0.0f, 0.0f };
    std::vector<int32_t> heldNotes;
    double hostBpm = 0.0;
    double hostPpqPosition = 0.0;

    /** Value every sample of the chain starts from, keeping the effect filters off denormals. */
    static constexpr double chainFloor = 9.7e-8;
    static constexpr double defaultTempo = 120.0;

private:
    /** Requests of the message thread, carried out by the audio thread at the start of a block. */
    struct Command
    {
        enum Type : int32_t { none, testNoteOn, testNoteOff, midiChannelChange };
        Type type = none;
        int32_t value = 0;
    };

    void buildEngineTree();
    void applyCommands();
    void applyMidiChannel (int menuId);

    struct Transport
    {
        bool playing = false;
        int64_t timeInSamples = 0;
    };

    Transport readPlayHead();
    void updateSamplePosition (Transport transport) noexcept;
    void handleMidi (const juce::MidiBuffer& midi);
    void handleMidiMessage (const juce::MidiMessage& message, int sampleOffset);
    void drainParameterFifo();
    void renderSample (double& left, double& right);
    double lowCut (double input, size_t side) noexcept;
    void updateMasterVolume();
    void createGlobalParameters();
    void createEffectParameters();
    void createReverbParameters();
    SimpleParam* addGlobal (const char* name, float defaultValue, float minimum, float maximum, int32_t kind,
                            bool smoothed, const juce::String& id, std::function<void (float)> callback);
    void applyArpThird (float v);
    void applyArpFifth (float v);
    void applyArpTempo();

    /** Carries switch-offs that the audio thread decides to the message thread, which notifies the host. */
    struct SwitchRelay : juce::Timer
    {
        explicit SwitchRelay (WyxAudioProcessor& p) : owner (p) {}
        void timerCallback() override { owner.deliverSwitchChanges(); }
        WyxAudioProcessor& owner;
    };

    const bool standalone;
    std::atomic<bool> arpThirdOffPending { false };
    std::atomic<bool> arpFifthOffPending { false };
    SwitchRelay switchRelay { *this };
    SlotFifo<Command> commandFifo;
    std::vector<std::unique_ptr<SimpleParam>> globalParams;
    double lastValidBpm = defaultTempo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WyxAudioProcessor)
};
