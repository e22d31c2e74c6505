// The processor's global engine parameters: master volume, key assignment and
// control mode, the standalone tempo, the arpeggiator settings, delay and reverb.
// Their callbacks run on the audio thread when the parameter queue is drained.
// The effect setters apply every value they get: FX LOCK keeps the effects only across
// patch loads, which leave the locked parameters as they are (applyPatchValues), so the
// effects always sound as their parameters read.

#include "WyxAudioProcessor.h"

#include "core/ParameterIDs.h"

#include <array>
#include <cmath>

namespace
{
    constexpr float maxDelaySamples = 1.0e7f;
}

SimpleParam* WyxAudioProcessor::addGlobal (const char* name, float defaultValue, float minimum, float maximum,
                                           int32_t kind, bool smoothed, const juce::String& id,
                                           std::function<void (float)> callback)
{
    return addGlobalParameter (std::make_unique<SimpleParam> (name, defaultValue, minimum, maximum, kind, smoothed),
                               std::move (callback), id);
}

void WyxAudioProcessor::createGlobalParameters()
{
    namespace ID = ParameterIDs;
    constexpr auto cont = SimpleParam::continuous;
    constexpr auto integer = SimpleParam::integer;
    constexpr auto toggle = SimpleParam::toggle;

    connectArpeggiator();

    masterVolumeParam = addGlobal ("Master Volume", 0.5f, 0.0f, 1.0f, cont, true, ID::masterVolume,
                                   [this] (float) { updateMasterVolume(); });
    assignmentModeParam = addGlobal ("Assignment Mode", 1.0f, 0.0f, 2.0f, integer, false, ID::assignmentMode,
                                     [this] (float v) {
                                         simpleVoice->notePriority = static_cast<int32_t> (v);
                                         arpeggiator.notePriority = static_cast<int32_t> (v);
                                     });
    controlModeParam = addGlobal ("Control Mode", 0.0f, 0.0f, 2.0f, integer, false, ID::controlMode,
                                  [this] (float v) { simpleVoice->setKeyMode (static_cast<int32_t> (v)); });

    if (standalone)
        bpmParam = addGlobal ("BPM", 120.0f, 40.0f, 300.0f, integer, false, ID::bpm, [this] (float v) { setTempo (v); });

    arpSyncRateParam = addGlobal ("Arp Sync Rate", 0.0f, 0.0f, 13.0f, integer, false, ID::arpSyncRate, [this] (float v) {
        arpeggiator.setStepLength (v);
        arpeggiator.setSwing (arpSwingParam->getValue());
    });
    arpModeParam = addGlobal ("Arp Mode", 0.0f, 0.0f, 7.0f, integer, false, ID::arpMode,
                              [this] (float v) { arpeggiator.updateMode (v); });
    arpStateParam = addGlobal ("Arp State", 0.0f, 0.0f, 2.0f, integer, false, ID::arpState,
                               [this] (float v) { applyArpState (v); });
    arpOctavesParam = addGlobal ("Arp Octaves", 0.0f, -3.0f, 3.0f, integer, false, ID::arpOctaves,
                                 [this] (float v) { arpeggiator.setOctaves (v); });
    arpThirdParam = addGlobal ("Arp Third", 0.0f, 0.0f, 1.0f, toggle, false, ID::arpThird,
                               [this] (float v) { applyArpThird (v); });
    arpFifthParam = addGlobal ("Arp Fifth", 0.0f, 0.0f, 1.0f, toggle, false, ID::arpFifth,
                               [this] (float v) { applyArpFifth (v); });
    arpSwingParam = addGlobal ("Sequence 1 Swing", 0.0f, 0.0f, 4.0f, cont, false, ID::arpSwing, [this] (float v) {
        arpeggiator.setSwing (v);
        arpeggiator.setStepLength (arpSyncRateParam->getValue());
    });
}

void WyxAudioProcessor::createEffectParameters()
{
    namespace ID = ParameterIDs;
    constexpr auto cont = SimpleParam::continuous;
    constexpr auto integer = SimpleParam::integer;

    delayTimeLeftParam = addGlobal ("Delay Rate Left", 0.25f, 0.01f, 1.0f, cont, true, ID::delayTimeLeft,
                                    [this] (float) { applyDelayTime (true); });
    delayTimeRightParam = addGlobal ("Delay Rate Right", 0.25f, 0.01f, 1.0f, cont, true, ID::delayTimeRight,
                                     [this] (float) { applyDelayTime (false); });
    delaySyncRateLeftParam = addGlobal ("Delay Sync Rate Left", 4.0f, 0.0f, 13.0f, integer, false, ID::delaySyncTimeLeft,
                                        [this] (float) { applyDelaySyncTime (true); });
    delaySyncRateRightParam = addGlobal ("Delay Sync Rate Right", 4.0f, 0.0f, 13.0f, integer, false,
                                         ID::delaySyncTimeRight, [this] (float) { applyDelaySyncTime (false); });
    delayHighpassParam = addGlobal ("Delay Hpf", 0.0f, 0.0f, 1.0f, cont, false, ID::delayHpf,
                                    [this] (float v) { setDelayHighpass (v); });
    delaySyncToggleParam = addGlobal ("Delay Sync Toggle", 0.0f, 0.0f, 1.0f, integer, false, ID::delaySyncToggle,
                                      [this] (float v) { setDelaySyncEnabled (v); });
    delayFeedbackParam = addGlobal ("Delay Feedback", 0.7f, 0.0f, 1.0f, cont, false, ID::delayFeedback,
                                    [this] (float v) { setDelayFeedback (v); });
    delayMixParam = addGlobal ("Delay Mix", 0.0f, 0.0f, 1.0f, cont, false, ID::delayMix,
                               [this] (float v) { setDelayMix (v); });
}

void WyxAudioProcessor::createReverbParameters()
{
    namespace ID = ParameterIDs;
    constexpr auto cont = SimpleParam::continuous;

    reverbSizeParam = addGlobal ("Reverb Size", 0.0f, 0.0f, 2.0f, cont, false, ID::reverbSize,
                                 [this] (float v) { setReverbSize (v); });
    reverbDampingParam = addGlobal ("Reverb Damping", 0.0f, -1.0f, 1.0f, cont, false, ID::reverbDamping,
                                    [this] (float v) { setReverbDamping (v); });
    reverbDecayParam = addGlobal ("Reverb Decay", 0.0f, 0.0f, 1.0f, cont, false, ID::reverbDecay,
                                  [this] (float v) { setReverbDecay (v); });
    reverbLevelParam = addGlobal ("Reverb Level", 0.0f, 0.0f, 1.0f, cont, false, ID::reverbLevel,
                                  [this] (float v) { setReverbLevel (v); });
}

void WyxAudioProcessor::updateMasterVolume()
{
    masterVolume = juce::jlimit (0.0f, 1.0f, masterVolumeParam->getValue());
}

//==============================================================================
void WyxAudioProcessor::applyArpThird (float v)
{
    const bool on = v != 0.0f;

    if (on)
        turnArpSwitchOff (*arpFifthParam, arpFifthOffPending, fifthButtonFifo);

    arpeggiator.setThird (on);
}

void WyxAudioProcessor::applyArpFifth (float v)
{
    const bool on = v != 0.0f;

    if (on)
        turnArpSwitchOff (*arpThirdParam, arpThirdOffPending, thirdButtonFifo);

    arpeggiator.setFifth (on);
}

void WyxAudioProcessor::turnArpSwitchOff (SimpleParam& other, std::atomic<bool>& announcePending, IndicatorFifo& button)
{
    // The other switch is off from this sample on, whenever the message thread runs: its engine
    // value, so that the next "on" the host or a controller sends is a change again, and its host
    // parameter's value, which the host compares its automation with and a saved state holds.
    // Switched on and not yet applied (both switches set before one block), it stays off: the
    // switch whose callback runs first wins. The message thread tells the host and the editor.
    if (float on = 1.0f; ! other.smoother.pendingTarget.compare_exchange_strong (on, 0.0f))
        return;

    if (other.hostParameter != nullptr)
    {
        other.hostParameter->setValue (0.0f);
        hostListeners.tellFromAudioThread (other.hostParameter->getParameterIndex(), 0.0f);
    }

    announcePending.store (true);

    if (editorOpen.load())
        button.push (0);
}

void WyxAudioProcessor::deliverSwitchChanges()
{
    deliverArpReports();

    // Each value is read and told in one turn: a restore on a host's thread waits for it (see
    // setStateInformation).
    const std::scoped_lock turn (newsOrRestore);
    midiCCHandler.notifyMovedParameters();

    // The mark goes first: a switch turned off again from here on is announced anew.
    if (arpFifthOffPending.exchange (false))
        announceSwitchOff (*arpFifthParam, *arpThirdParam);

    if (arpThirdOffPending.exchange (false))
        announceSwitchOff (*arpThirdParam, *arpFifthParam);
}

void WyxAudioProcessor::announceSwitchOff (SimpleParam& other, const SimpleParam& cause)
{
    if (other.hostParameter == nullptr)
        return;

    // Part of the musician's edit when the musician switched the cause on: UNDO gives both
    // back. Switched on by the host or a controller, the other one is no edit of the musician's.
    // What is told is the value as it is now, which the engine holds already.
    const auto byMusician = cause.hostParameter != nullptr && undoManager.holdsRecordedValue (*cause.hostParameter);
    const ParameterUndoManager::Edit edit { byMusician ? &undoManager : nullptr, ParameterUndoManager::Edit::joinOpenStep };
    SimpleParam::announce (*other.hostParameter);
}

//==============================================================================
void WyxAudioProcessor::applyArpTempo()
{
    arpeggiator.setTempo (hostBpm);
    arpeggiator.setStepLength (arpSyncRateParam->getValue());
    arpeggiator.setSwing (arpSwingParam->getValue());
}

void WyxAudioProcessor::setTempo (float bpm)
{
    hostBpm = std::trunc (bpm);

    if (! engineObjects.empty())
        engineObjects.front()->setTempo (hostBpm, hostPpqPosition);

    applyArpTempo();

    if (delaySyncEnabled)
    {
        applyDelaySyncTime (true);
        applyDelaySyncTime (false);
    }
}

void WyxAudioProcessor::setArpSampleRate (int rate)
{
    arpeggiator.setSampleRate (static_cast<double> (rate));
    arpeggiator.setStepLength (arpSyncRateParam->getValue());
}

//==============================================================================
void WyxAudioProcessor::setDelayMix (float v)
{
    delayMixValue = v;
    moveEffectGain (delayMixGain, v);
}

void WyxAudioProcessor::setDelayFeedback (float v)
{
    delayFeedbackValue = v;
    moveEffectGain (delayFeedbackGain, v);
}

void WyxAudioProcessor::setDelayHighpass (float v)
{
    delayHighpassValue = v;
    delayLeft.setHighPass (v);
    delayRight.setHighPass (v);
}

void WyxAudioProcessor::setDelaySyncEnabled (float v)
{
    delaySyncEnabled = v != 0.0f;

    for (bool left : { true, false })
    {
        if (delaySyncEnabled)
            applyDelaySyncTime (left);
        else
            applyDelayTime (left);
    }
}

void WyxAudioProcessor::applyDelayTime (bool left)
{
    if (delaySyncToggleParam->getValue() == 1.0f)
        return;

    const float seconds = (left ? delayTimeLeftParam : delayTimeRightParam)->getValue();
    (left ? delayTimeLeft : delayTimeRight) = seconds;
    const auto samples = static_cast<float> (static_cast<double> (seconds) * SimpleObject::sampleRate);
    (left ? delayLeft : delayRight).setDelayTime (ModulatedDelayLine::toDelaySamples (samples));
}

void WyxAudioProcessor::applyDelaySyncTime (bool left)
{
    if (delaySyncToggleParam->getValue() == 0.0f)
        return;

    const float rate = (left ? delaySyncRateLeftParam : delaySyncRateRightParam)->getValue();
    (left ? delaySyncRateLeft : delaySyncRateRight) = rate;
    // Until a tempo is known there is no synced length: the line keeps its time.
    if (const float samples = getSyncedDelaySamples (rate); samples > 0.0f)
        (left ? delayLeft : delayRight).setDelayTime (ModulatedDelayLine::toDelaySamples (samples));
}

float WyxAudioProcessor::getSyncedDelaySamples (float rateIndex) const
{
    // Only a tempo above 0 gives a length; the result is bounded before any use as an integer.
    const float samples = ModulatedDelayLine::syncedDelayLength (std::trunc (rateIndex), hostBpm, SimpleObject::sampleRate);
    return std::isfinite (samples) ? juce::jlimit (0.0f, maxDelaySamples, samples) : 0.0f;
}

void WyxAudioProcessor::setUpDelayLines()
{
    for (auto* line : { &delayLeft, &delayRight })
    {
        line->highPassOn = true;
        line->setHighPass (0.0f);
        line->setFilter (0.2);
        line->interpolate = true;
        line->jumpOnChange = false; // a new length glides, unless placeDelaysAtOnce places it
    }
}

void WyxAudioProcessor::prepareDelays (int rate)
{
    // The lengths at a new rate count as set before the start: the lines are placed there.
    placeDelaysAtOnce ([this, rate] {
        delayLeft.setSampleRate (rate);
        delayRight.setSampleRate (rate);

        const bool synced = delaySyncToggleParam->getValue() != 0.0f;

        for (bool left : { true, false })
        {
            if (synced)
                applyDelaySyncTime (left);
            else
                applyDelayTime (left);
        }
    });
}

void WyxAudioProcessor::setReverbSize (float v)
{
    reverb.setSize (v);
}

void WyxAudioProcessor::setReverbDamping (float v)
{
    reverb.setDamping (v);
}

void WyxAudioProcessor::setReverbDecay (float v)
{
    moveEffectGain (reverbDecayGain, v);
}

void WyxAudioProcessor::setReverbLevel (float v)
{
    moveEffectGain (reverbLevelGain, v);
}

void WyxAudioProcessor::moveEffectGain (GainFade& gain, float v) noexcept
{
    // The effects take the value sample by sample (moveEffectGains), so that neither the level
    // nor the loop gain of the echoes and the reverb jumps; a value that is not finite is refused,
    // as the effects refuse it.
    if (std::isfinite (v) && static_cast<double> (v) != gain.target())
    {
        gain.glideTo (v, effectFadeSamples);
        effectGainsMoving = true;
    }
}
