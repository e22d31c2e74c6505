/*
 * Builds the processor and carries changed engine parameters to the audio thread. Construction
 * builds the host parameter state and an engine tree with the key assignment above the voice, then
 * creates the global and effect parameters. Only after that does it link them to the host
 * parameters, load the controller map, record the start-up values and begin the undo history.
 * queueParameter pushes a parameter onto parameterFifo at most once until its queued flag clears.
 * Host processor listeners go through hostListeners, and a timer relays switch changes to the
 * message thread.
 */
#include "WyxAudioProcessor.h"

#include "core/ParameterIDs.h"
#include "core/ParameterLayout.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

namespace
{
    // Room reserved up front for held notes.
    constexpr int heldNotesCapacity = 127;
    constexpr int pitchWheelCentre = 8192;
    constexpr int switchRelayIntervalMs = 20;

    // Counts the parameters of the node and of every descendant, recursively; the total sizes
    // rampingParams so that it has room for every parameter.
    size_t countParams (const SimpleObject& node)
    {
        size_t count = node.params.size();

        for (const auto& child : node.children)
            count += countParams (*child);

        return count;
    }
}

WyxAudioProcessor::WyxAudioProcessor()
    : WyxAudioProcessor (juce::JUCEApplicationBase::isStandaloneApp())
{
}

WyxAudioProcessor::WyxAudioProcessor (bool standaloneMode)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      // The state records nothing itself: undoManager records the values the musician sets.
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout (standaloneMode)),
      waveShapes (WaveShapeBank::shared()),
      standalone (standaloneMode)
{
    // The base class gets the processor's own hostListeners; the addListener overrides put the
    // host's listeners behind it.
    juce::AudioProcessor::addListener (&hostListeners);
    parameters.state.addListener (this);
    undoManager.watch (getParameters());
    setName ({});
    buildEngineTree();
    // The arpeggiator plays through the key assignment node, the voice's parent.
    arpeggiator.voice = simpleVoice;

    createGlobalParameters();
    createEffectParameters();
    setUpDelayLines();
    createReverbParameters();

    noise = std::make_unique<NoiseSource>();
    voice->setNoiseReader (noise->makeReader());

    // 8192 is the centre of the 14-bit MIDI pitch wheel (0 to 16383), so every voice starts
    // unbent.
    for (auto& child : children)
        static_cast<SimpleVoice*> (child.get())->setPitchWheel (pitchWheelCentre);

    initialisePersistentState();

    linkParametersToState (parameters);
    loadMidiCCMap();

    heldNotes.reserve (heldNotesCapacity);
    rampingParams.reserve (countParams (*this));
    awaitingHostState = true;

    // Recorded after linking and the controller map, so hasUntouchedStartUpSound compares against
    // the start-up patch's values.
    for (const auto* parameter : getParameters())
        startUpValues.push_back (parameter->getValue());

    // Loading the start-up patch is no step of the musician's.
    startUndoHistory();

    switchRelay.startTimer (switchRelayIntervalMs);
}

WyxAudioProcessor::~WyxAudioProcessor()
{
    // Stopped first so that deliverSwitchChanges no longer runs while the members it uses are
    // being torn down.
    switchRelay.stopTimer();

    // Engine parameters listen to host parameters: detach them all while both still exist.
    unlinkParameters();
    parameters.state.removeListener (this);

    params.clear();
    globalParams.clear();

    saveGuiSettings();
    juce::AudioProcessor::removeListener (&hostListeners);
}

void WyxAudioProcessor::addListener (juce::AudioProcessorListener* listener)
{
    hostListeners.add (listener);
}

void WyxAudioProcessor::removeListener (juce::AudioProcessorListener* listener)
{
    hostListeners.remove (listener);
}

void WyxAudioProcessor::buildEngineTree()
{
    auto ownedKeyAssignment = std::make_unique<SimpleVoice>();
    auto ownedVoice = std::make_unique<wyxvoice> (*waveShapes, 1, this);

    voice = ownedVoice.get();
    ownedKeyAssignment->addChild (ownedVoice.release());
    engineObjects.push_back (voice);

    simpleVoice = ownedKeyAssignment.get();
    addChild (ownedKeyAssignment.release());
}

juce::AudioProcessorValueTreeState::ParameterLayout WyxAudioProcessor::createParameterLayout (bool standaloneMode)
{
    return ::createParameterLayout (standaloneMode);
}

juce::AudioProcessorEditor* WyxAudioProcessor::createEditor()
{
    return new WyxAudioProcessorEditor (*this);
}

//==============================================================================
void WyxAudioProcessor::queueParameter (SimpleParam* param)
{
    // exchange raises the flag and returns its old value, so a parameter already waiting is not
    // pushed again and holds one slot at most.
    if (param == nullptr || param->queued.exchange (true))
        return;

    // On a full queue the flag drops again, so the next change of this parameter tries again; this
    // change is not queued.
    if (! parameterFifo.push (param))
        param->queued.store (false);
}

SimpleParam* WyxAudioProcessor::addGlobalParameter (std::unique_ptr<SimpleParam> owned, std::function<void (float)> callback,
                                                    const juce::String& id)
{
    auto* param = globalParams.emplace_back (std::move (owned)).get();
    param->attach (std::move (callback), id);
    // The captured pointer stays valid while globalParams owns the parameter, which the destructor
    // clears only after unlinking.
    param->queueCallback = [this, param] { queueParameter (param); };
    // Queued once at creation so that the audio thread takes the starting value.
    param->queueCallback();
    addParam (param);
    return param;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WyxAudioProcessor();
}
