// Note and controller entry: what the audio callback calls for each MIDI event,
// and the requests of the editor (test note, standalone MIDI channel), which are
// carried out on the audio thread at the start of the next block.

#include "WyxAudioProcessor.h"

namespace
{
    constexpr int testNoteNumber = 60;
    constexpr int testNoteVelocity = 64;
}

void WyxAudioProcessor::noteOn (int note, int velocity, int channel, int sampleOffset)
{
    simpleVoice->midiChannel = channel;

    if (heldNotes.size() < heldNotes.capacity())
        heldNotes.push_back (note);

    for (auto& child : children)
        child->noteOn (note, velocity, sampleOffset);

    pushNoteLamp (1);
}

void WyxAudioProcessor::noteOff (int note, int second)
{
    if (const auto it = std::find (heldNotes.begin(), heldNotes.end(), note); it != heldNotes.end())
        heldNotes.erase (it);

    for (auto& child : children)
        child->noteOff (note, second);

    if (heldNotes.empty())
        pushNoteLamp (0);
}

void WyxAudioProcessor::setSustainPedal (bool down)
{
    sustainPedalDown = down;
    voice->sustainHold = down;

    // A note that only the pedal was holding is released now.
    if (! down && voice->currentVelocity == 0 && voice->currentNote != -1)
        voice->noteOff (0, 0);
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

void WyxAudioProcessor::handleController (int, int) {}

void WyxAudioProcessor::pushNoteLamp (uint8_t value)
{
    if (editorOpen.load())
        noteLampFifo.push (value);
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
    heldNotes.clear();
    midiChannelChanging.exchange (false);
}
