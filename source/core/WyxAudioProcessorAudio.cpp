// The real-time frame of the processor: prepareToPlay, the buses it accepts and
// the audio callback with its fixed per-sample chain.

#include "WyxAudioProcessor.h"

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
    setArpSampleRate (static_cast<int> (newSampleRate));
    prepareDelays (static_cast<int> (newSampleRate));
}

//==============================================================================
void WyxAudioProcessor::drainParameterFifo()
{
    // Entries pushed while draining (ramps that go on) wait for the next block.
    for (auto remaining = parameterFifo.getNumItems(); remaining > 0; --remaining)
    {
        SimpleParam* param = nullptr;

        if (! parameterFifo.pop (param))
            break;

        if (param == nullptr)
            continue;

        param->queued.store (false);

        if (! param->name.empty())
            param->applyPendingValue();
    }
}

WyxAudioProcessor::Transport WyxAudioProcessor::readPlayHead()
{
    double bpm = defaultTempo;
    double ppq = 0.0;
    bool playing = false;
    int64_t timeInSamples = 0;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            bpm = position->getBpm().orFallback (defaultTempo);
            ppq = position->getPpqPosition().orFallback (0.0);
            playing = position->getIsPlaying();
            timeInSamples = position->getTimeInSamples().orFallback (0);
        }
    }

    // A host that reports no usable tempo keeps the last one that made sense.
    if (! std::isfinite (bpm) || bpm <= 0.0)
        bpm = lastValidBpm;

    lastValidBpm = bpm;

    if (std::isfinite (ppq) && ppq != hostPpqPosition)
        hostPpqPosition = ppq;

    if (bpm != hostBpm && ! standalone)
    {
        hostBpm = bpm;

        if (! engineObjects.empty())
            engineObjects.front()->setTempo (hostBpm, hostPpqPosition);

        applyArpTempo();
        setDelaySyncEnabled (delaySyncEnabled ? 1.0f : 0.0f);
    }

    if (playing != hostWasPlaying)
    {
        hostWasPlaying = playing;
        arpeggiator.setHostPlaying (playing);

        if (! playing && simpleVoice != nullptr)
            simpleVoice->noteOff (-1, 0);
    }

    return { playing, timeInSamples };
}

void WyxAudioProcessor::updateSamplePosition (Transport transport) noexcept
{
    if (! transport.playing)
        hostSamplePosition = 0;
    else if (hostSamplePosition <= transport.timeInSamples)
        hostSamplePosition = transport.timeInSamples;
}

//==============================================================================
void WyxAudioProcessor::handleMidi (const juce::MidiBuffer& midi)
{
    // The MIDI of a block in which the input channel changes is dropped.
    const bool channelChanging = midiChannelChanging.load();
    applyCommands();

    if (channelChanging)
        return;

    const int channelFilter = standalone ? midiChannel.load() : 0;

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();

        if (channelFilter != 0 && message.getChannel() != channelFilter)
            continue;

        handleMidiMessage (message, metadata.samplePosition);
    }
}

void WyxAudioProcessor::handleMidiMessage (const juce::MidiMessage& message, int sampleOffset)
{
    if (message.isNoteOn())
        noteOn (message.getNoteNumber(), message.getVelocity(), message.getChannel(), sampleOffset);
    else if (message.isNoteOff())
        noteOff (message.getNoteNumber(), sampleOffset);
    else if (message.isPitchWheel())
        setPitchWheel (message.getPitchWheelValue());
    else if (message.isSustainPedalOn() || message.isSustainPedalOff())
        setSustainPedal (message.isSustainPedalOn());
    else if (message.isController())
        handleController (message.getControllerNumber(), message.getControllerValue());
    else if (message.isChannelPressure())
        setChannelPressure (message.getChannelPressureValue());
}

//==============================================================================
double WyxAudioProcessor::lowCut (double input, size_t side) noexcept
{
    // State-variable high-pass; the rounding to float at each step is part of its sound.
    const float f = static_cast<float> (static_cast<double> (lowCutFrequency) / SimpleObject::sampleRate);
    const float k = lowCutDamping;
    float& low = lowCutLow[side];
    float& band = lowCutBand[side];

    low = low + f * band;
    const double high = input - static_cast<double> (low) - static_cast<double> (k * band);
    band = static_cast<float> (static_cast<double> (f) * high + static_cast<double> (band));
    return high;
}

void WyxAudioProcessor::renderSample (double& left, double& right)
{
    noise->generateNoise();
    left = chainFloor;
    right = chainFloor;

    if (! engineObjects.empty() && ! engineObjects.front()->isReleased())
        engineObjects.front()->process (&left, &right);

    left *= voiceGain;
    right *= voiceGain;

    left = lowCut (left, 0);
    right = lowCut (right, 1);
}

void WyxAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    drainParameterFifo();
    const auto transport = readPlayHead();
    buffer.clear();
    handleMidi (midi);

    const juce::ScopedNoDenormals noDenormals;
    const int numChannels = buffer.getNumChannels();

    if (numChannels == 0)
        return;

    updateSamplePosition (transport);

    float* outLeft = buffer.getWritePointer (0);
    float* outRight = numChannels == 2 ? buffer.getWritePointer (1) : nullptr;
    const double volume = masterVolume;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        double left = 0.0, right = 0.0;
        renderSample (left, right);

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
}
