// The real-time frame of the processor: prepareToPlay, the buses it accepts and
// the audio callback with its fixed per-sample chain.

#include "WyxAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
    bool isUsableTempo (double bpm) noexcept { return std::isfinite (bpm) && bpm > 0.0; }
}

bool WyxAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void WyxAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    if (! engineObjects.empty())
        engineObjects.front()->reset();

    for (auto& child : children)
        static_cast<SimpleVoice*> (child.get())->allNotesOff();

    SimpleObject::setSampleRate (newSampleRate);
    startControlClock (newSampleRate);
    setArpSampleRate (static_cast<int> (newSampleRate));
    reverb.prepare (static_cast<float> (newSampleRate));
    lowCutLeft.setSampleRate (newSampleRate);
    lowCutRight.setSampleRate (newSampleRate);
    prepareDelays (static_cast<int> (newSampleRate));
    effectFadeSamples = std::max (std::llround (effectFadeSeconds * newSampleRate), 1LL);
    valuesSettlePending = true;
    hostTempoKnown = false;
}

//==============================================================================
void WyxAudioProcessor::startControlClock (double rate) noexcept
{
    controlPeriod = controlIntervalAtReferenceRate * std::max (std::llround (rate), 1LL);
    controlClock = controlPeriod;
}

void WyxAudioProcessor::advanceControlClock()
{
    // Every sample moves the clock on by the reference rate: a tick is due each time it has gone
    // the interval's length at the sample's own rate, as often a second at every rate.
    if (controlClock < controlPeriod)
    {
        controlClock += controlReferenceRate;
        return;
    }

    controlClock += controlReferenceRate - controlPeriod;
    applyNewValues();
    advanceRamps();
    takeMasterVolume();
}

int64_t WyxAudioProcessor::samplesUntilNextTick() const noexcept
{
    // The samples after this one are no ticks while the clock has not reached the period.
    const int64_t distance = controlPeriod - controlClock;
    return 1 + (distance > 0 ? (distance + controlReferenceRate - 1) / controlReferenceRate : 0);
}

void WyxAudioProcessor::applyNewValues()
{
    takeQueuedValues (ValueTaking::ramped);
}

void WyxAudioProcessor::takeQueuedValues (ValueTaking taking)
{
    if (parameterFifo.getNumItems() == 0)
        return;

    // Values a callback sets on the way are taken in the same pass, the same way; the bound only
    // keeps a writer that never stops from holding the audio thread here.
    SimpleParam* param = nullptr;

    for (int bound = ParameterFifo::capacity; bound > 0 && parameterFifo.pop (param); --bound)
    {
        if (param == nullptr)
            continue;

        param->queued.store (false);

        if (param->name.empty())
            continue;

        // An unsmoothed value acts at once; a smoothed one starts its ramp at the next tick, or
        // stands at its target when values settle.
        if (param->smoother.steps == 0)
        {
            param->applyNextValue();
        }
        else if (taking == ValueTaking::settled)
        {
            param->smoother.settle();
            param->applyNextValue();
        }
        else
        {
            scheduleRamp (*param);
        }
    }
}

void WyxAudioProcessor::settleNewValues()
{
    // The delay lines are placed at their times rather than gliding there.
    placeDelaysAtOnce ([this] {
        takeQueuedValues (ValueTaking::settled);
        settleRamps();
    });

    if (voice != nullptr)
        voice->settleSmoothers();

    outputVolume.jumpTo (masterVolume);
    setEffectsVolume (masterVolume);
    settleEffectGains();
}

void WyxAudioProcessor::settleRamps()
{
    for (auto* ramping : rampingParams)
    {
        ramping->smoother.settle();
        ramping->applyNextValue();
        ramping->rampScheduled = false;
    }

    rampingParams.clear();
}

void WyxAudioProcessor::scheduleRamp (SimpleParam& param)
{
    // Each parameter is listed once, so the list stays within the room reserved for all of them.
    if (! param.rampScheduled)
    {
        param.rampScheduled = true;
        rampingParams.push_back (&param);
    }
}

void WyxAudioProcessor::advanceRamps()
{
    if (rampingParams.empty())
        return;

    // One step of every running ramp, in the order the ramps were scheduled; finished ones leave.
    size_t kept = 0;

    for (auto* param : rampingParams)
    {
        param->applyNextValue();
        param->rampScheduled = param->smoother.isRamping();

        if (param->rampScheduled)
            rampingParams[kept++] = param;
    }

    rampingParams.resize (kept);
}

void WyxAudioProcessor::takeMasterVolume()
{
    // The gain reaches this tick's value at the last sample before the next tick, in even steps.
    if (const double target = masterVolume; target != outputVolume.target())
        outputVolume.moveTo (target, samplesUntilNextTick());

    setEffectsVolume (outputVolume.louderEnd());
}

void WyxAudioProcessor::moveEffectGains() noexcept
{
    // The samples in which no effect gain moves cost one test.
    if (! effectGainsMoving)
        return;

    if (delayMixGain.isMoving())
        setDelayMixGain (delayMixGain.next());

    if (delayFeedbackGain.isMoving())
        setDelayFeedbackGain (delayFeedbackGain.next());

    if (reverbLevelGain.isMoving())
        reverb.setLevel (static_cast<float> (reverbLevelGain.next()));

    if (reverbDecayGain.isMoving())
        reverb.setDecay (static_cast<float> (reverbDecayGain.next()));

    effectGainsMoving = delayMixGain.isMoving() || delayFeedbackGain.isMoving() || reverbLevelGain.isMoving()
                        || reverbDecayGain.isMoving();
}

void WyxAudioProcessor::settleEffectGains() noexcept
{
    for (auto* gain : { &delayMixGain, &delayFeedbackGain, &reverbLevelGain, &reverbDecayGain })
        gain->jumpTo (gain->target());

    effectGainsMoving = false;

    setDelayMixGain (delayMixGain.current());
    setDelayFeedbackGain (delayFeedbackGain.current());
    reverb.setLevel (static_cast<float> (reverbLevelGain.current()));
    reverb.setDecay (static_cast<float> (reverbDecayGain.current()));
}

void WyxAudioProcessor::setDelayMixGain (double mix) noexcept
{
    delayLeft.setWetGain (static_cast<float> (mix));
    delayRight.setWetGain (static_cast<float> (mix));
}

void WyxAudioProcessor::setDelayFeedbackGain (double feedback) noexcept
{
    delayLeft.setFeedback (feedback);
    delayRight.setFeedback (feedback);
}

void WyxAudioProcessor::setEffectsVolume (double volume)
{
    if (volume == effectsVolume)
        return;

    effectsVolume = volume;
    saturator.setOutputGain (volume);
    reverb.setOutputGain (static_cast<float> (OversampledSaturator::smallSignalGain * volume));
}

WyxAudioProcessor::Transport WyxAudioProcessor::readPlayHead (bool settling)
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;

    if (auto* head = getPlayHead())
        position = head->getPosition();

    // A block without a usable tempo, whether the host leaves it out, gives no time information
    // at all, or gives 0 or NaN, plays on at the last tempo in force (120 BPM until the host
    // gives one).
    const auto givenBpm = position.hasValue() ? position->getBpm() : juce::nullopt;
    const bool tempoGiven = givenBpm.hasValue() && isUsableTempo (*givenBpm);
    const double bpm = tempoGiven ? *givenBpm : lastValidBpm;
    lastValidBpm = bpm;

    // Without time information the transport goes on as it was, its count running on unbroken.
    if (! position.hasValue())
    {
        takeTempo (bpm, settling, tempoGiven);
        return { hostWasPlaying, arpClockPosition };
    }

    const double ppq = position->getPpqPosition().orFallback (0.0);
    const bool playing = position->getIsPlaying();
    const int64_t timeInSamples = position->getTimeInSamples().orFallback (0);

    if (std::isfinite (ppq) && ppq != hostPpqPosition)
        hostPpqPosition = ppq;

    takeTempo (bpm, settling, tempoGiven);

    if (playing != hostWasPlaying)
    {
        hostWasPlaying = playing;
        arpeggiator.setHostPlaying (playing);

        if (! playing && simpleVoice != nullptr)
            simpleVoice->noteOff (-1, 0);
    }

    return { playing, timeInSamples };
}

void WyxAudioProcessor::takeTempo (double bpm, bool settling, bool tempoGiven)
{
    // The delay glides to a new tempo of the host's, but stands on a fallback only until the
    // host's first tempo arrives, which it takes at once, as a tempo set before the start.
    if (bpm != hostBpm && ! standalone)
        takeHostTempo (bpm, settling || ! hostTempoKnown);

    hostTempoKnown = hostTempoKnown || tempoGiven;
}

void WyxAudioProcessor::takeHostTempo (double bpm, bool atOnce)
{
    hostBpm = bpm;

    if (! engineObjects.empty())
        engineObjects.front()->setTempo (hostBpm, hostPpqPosition);

    applyArpTempo();

    const auto retime = [this] { setDelaySyncEnabled (delaySyncEnabled ? 1.0f : 0.0f); };

    if (atOnce)
        placeDelaysAtOnce (retime);
    else
        retime();
}

void WyxAudioProcessor::updateSamplePosition (Transport transport) noexcept
{
    // After the host jumped back the count goes on until it is resynchronised at a grid point.
    if (! transport.playing)
        arpClockPosition = 0;
    else if (arpClockPosition <= transport.timeInSamples)
        arpClockPosition = transport.timeInSamples;

    hostSamplePosition = arpClockPosition;
}

//==============================================================================
void WyxAudioProcessor::handleMidiEvent (const juce::MidiMessageMetadata& metadata, int channelFilter)
{
    // System messages (SysEx of any length, clock, transport) are not for the engine, and
    // building a long one would allocate: the status byte decides before anything is built.
    if (metadata.numBytes < 1 || metadata.data[0] >= 0xf0)
        return;

    const auto message = metadata.getMessage();

    if (channelFilter != 0 && message.getChannel() != channelFilter)
        return;

    handleMidiMessage (message);

    // A learnt switch acts at the controller's own sample; a learnt knob's ramp starts at the next tick.
    applyNewValues();
}

void WyxAudioProcessor::handleMidiMessage (const juce::MidiMessage& message)
{
    // Every event is taken at its own sample, so a note starts and ends where it stands in
    // the block; what a note-off passes on is its release velocity, which nothing uses.
    if (message.isNoteOn())
        noteOn (message.getNoteNumber(), message.getVelocity(), message.getChannel(), 0);
    else if (message.isNoteOff())
        noteOff (message.getNoteNumber(), message.getVelocity());
    else if (message.isPitchWheel())
        setPitchWheel (message.getPitchWheelValue());
    else if (message.isSustainPedalOn() || message.isSustainPedalOff())
        setSustainPedal (message.isSustainPedalOn());
    else if (message.isController())
        controllerMessage (message.getControllerNumber(), message.getControllerValue());
    else if (message.isChannelPressure())
        setChannelPressure (message.getChannelPressureValue());
}

//==============================================================================
void WyxAudioProcessor::renderSample (double& left, double& right)
{
    // Only the voice reads the noise rings, and only while it renders: the writer rests
    // with it, so the distances between writer and readers, and the stream the voice
    // hears, stay the same. A released note that can no longer be heard rests.
    const bool voiceRenders = voice != nullptr && ! voice->isReleased() && ! voice->isResting();

    if (voiceRenders)
    {
        noise->generateNoise();
        effectsEmptied = false;
    }

    left = chainFloor;
    right = chainFloor;

    if (voiceRenders)
        voice->process (&left, &right);
    else if (voice != nullptr && voice->isResting())
        voice->rest();

    left *= voiceGain;
    right *= voiceGain;
    moveEffectGains();

    delayLeft.processSample (left, left);
    delayRight.processSample (right, right);
    reverb.processSample (left, right);

    if (effectsClearing)
        clearEffectsSlice();

    left = lowCutLeft.processSample (left);
    right = lowCutRight.processSample (right);

    saturator.processSample (left, right);
}

void WyxAudioProcessor::clearEffectsSlice() noexcept
{
    // The effects play on meanwhile, so the emptying need not hurry: it only has to end before
    // the rings' write heads have gone round (which ends it too). The lines are empty after about
    // 0.4 s at 192 kHz and 0.5 s at 48 kHz, each block bearing a small share of the writes.
    constexpr size_t bytesPerSample = 512;
    size_t budget = bytesPerSample;
    effectsClearing = ! (delayLeft.clearSlice (budget) && delayRight.clearSlice (budget) && reverb.clearSlice (budget));
}

void WyxAudioProcessor::runArpClock (bool playing, bool& resync) noexcept
{
    if (playing)
    {
        if (! arpeggiator.lockedToHostGrid)
            arpeggiator.setSamplePosition (arpClockPosition);

        // After the host jumped back, the count restarts from 0 at the next grid point.
        if (resync && arpClockPosition % std::max (arpeggiator.stepLength, 1) == 0)
        {
            arpClockPosition = 0;
            resync = false;
        }
        else
        {
            ++arpClockPosition;
        }
    }

    arpeggiator.clockTick();
}

void WyxAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The editor's requests come first, as they happened before this block; the MIDI of a
    // block in which the input channel changes is dropped. Then the parameter changes made
    // before the block, which act from its first sample on (a smoothed one from the first
    // control tick; in the first block after prepareToPlay at once, ramps ended), and the
    // control tick due at that sample. The control clock counts the audio's own samples,
    // however the host cuts them into blocks.
    const bool channelChanging = midiChannelChanging.load();
    applyCommands();
    const bool settling = valuesSettlePending;

    if (settling)
        settleNewValues();
    else
        applyNewValues();

    const int numSamples = buffer.getNumSamples();

    if (numSamples > 0)
    {
        valuesSettlePending = false;
        advanceControlClock();
    }

    const auto transport = readPlayHead (settling);
    buffer.clear();

    const juce::ScopedNoDenormals noDenormals;
    const int channelFilter = standalone ? midiChannel.load() : 0;
    auto event = channelChanging ? midi.cend() : midi.cbegin();
    const int numChannels = buffer.getNumChannels();

    if (numChannels == 0)
    {
        // Nothing is rendered, but time passes as in any other block.
        for (int i = 0; i < numSamples; ++i)
        {
            if (i > 0)
                advanceControlClock();

            for (; event != midi.cend() && (*event).samplePosition <= i; ++event)
                handleMidiEvent (*event, channelFilter);

            moveEffectGains();
            outputVolume.next();
        }

        for (; event != midi.cend(); ++event)
            handleMidiEvent (*event, channelFilter);

        return;
    }

    bool resync = transport.playing && arpClockPosition > transport.timeInSamples;
    updateSamplePosition (transport);

    float* outLeft = buffer.getWritePointer (0);
    float* outRight = numChannels == 2 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        // The control tick due at this sample, then its events in the order the host gave them.
        if (i > 0)
            advanceControlClock();

        for (; event != midi.cend() && (*event).samplePosition <= i; ++event)
            handleMidiEvent (*event, channelFilter);

        double left = 0.0, right = 0.0;
        runArpClock (transport.playing, resync);
        renderSample (left, right);
        const double volume = outputVolume.next();

        if (outRight != nullptr)
        {
            outLeft[i] = static_cast<float> (outLeft[i] + left * volume);
            outRight[i] = static_cast<float> (outRight[i] + right * volume);
        }
        else
        {
            outLeft[i] = static_cast<float> (outLeft[i] + (left + right) * volume);
        }
    }

    // Events placed beyond the block's end count for the start of the next one.
    for (; event != midi.cend(); ++event)
        handleMidiEvent (*event, channelFilter);
}
