/*
 * Assigns keys for one monophonic voice, the first child, which is driven as a wyxvoice. Held keys
 * sit in a fixed array in press order. After each change, choose() picks one by priority, and the
 * voice is retriggered only when the chosen pitch differs from the sounding one. addChild wraps
 * each parameter of the new child in a SimpleMultiParam that this node owns and registers as its
 * own parameter.
 */
#include "SimpleVoice.h"

#include "core/SimpleParam.h"
#include "engine/wyxvoice.h"

#include <algorithm>
#include <cmath>

SimpleVoice::SimpleVoice()
{
    setName ({});
}

SimpleVoice::~SimpleVoice() = default;

wyxvoice* SimpleVoice::voice() const noexcept
{
    // The static_cast takes the first child to be a wyxvoice; without children every voice call is
    // skipped.
    return children.empty() ? nullptr : static_cast<wyxvoice*> (children.front().get());
}

bool SimpleVoice::addChild (SimpleObject* child)
{
    // maxChildren is 1 by default, so only the voice can be added.
    if (child == nullptr || static_cast<int32_t> (children.size()) >= maxChildren)
        return false;

    for (auto* param : child->params)
    {
        auto& multi = multiParams.emplace_back (std::make_unique<SimpleMultiParam> (*param));
        multi->addTarget (param);
        addParam (multi.get());
    }

    return SimpleObject::addChild (child);
}

const ArpStep& SimpleVoice::choose() const noexcept
{
    // Needs numHeld > 0; latest is the last key pressed.
    if (notePriority == latest)
        return heldNotes[static_cast<size_t> (numHeld - 1)];

    size_t chosen = 0;

    // The strict comparisons keep the earlier key on a tie: held 60, 55, 55 with lowest picks
    // index 1.
    for (size_t i = 1; i < static_cast<size_t> (numHeld); ++i)
    {
        const bool better = notePriority == lowest ? heldNotes[i].pitch < heldNotes[chosen].pitch
                                                   : heldNotes[i].pitch > heldNotes[chosen].pitch;
        if (better)
            chosen = i;
    }

    return heldNotes[chosen];
}

void SimpleVoice::removeHeld (int32_t note) noexcept
{
    for (int32_t i = 0; i < numHeld; ++i)
    {
        if (heldNotes[static_cast<size_t> (i)].pitch != note)
            continue;

        // Shifting down keeps the press order; only the first matching record is removed.
        for (int32_t j = i; j < numHeld - 1; ++j)
            heldNotes[static_cast<size_t> (j)] = heldNotes[static_cast<size_t> (j + 1)];

        --numHeld;
        return;
    }
}

void SimpleVoice::dropOldestHeld() noexcept
{
    std::copy (heldNotes.begin() + 1, heldNotes.begin() + numHeld, heldNotes.begin());
    --numHeld;
}

void SimpleVoice::noteOn (int32_t note, int32_t velocity, int32_t sampleOffset)
{
    // A full list holds records that no note-off will end (an arpeggio re-latched in Hold
    // drops its sounding step silently): the oldest one makes room for the new key.
    if (numHeld >= heldCapacity)
        dropOldestHeld();

    heldNotes[static_cast<size_t> (numHeld++)] = { note, velocity, midiChannel, sampleOffset, ArpStep::note };

    const ArpStep chosen = choose();

    // Only the first key always triggers. A later key that leaves the chosen pitch unchanged does
    // not retrigger.
    if (numHeld > 1 && chosen.pitch == soundingNote.pitch)
        return;

    if (auto* v = voice())
    {
        v->noteOn (chosen.pitch, chosen.velocity, sampleOffset);
        v->notesReleased = 0;
    }

    soundingNote = chosen;
}

void SimpleVoice::noteOff (int32_t note, int32_t velocity)
{
    // Notes below -1 are ignored, and -1 means all notes off.
    if (note < -1)
        return;

    if (note == -1)
    {
        allNotesOff();
        return;
    }

    removeHeld (note);

    if (numHeld == 0)
    {
        // With the arpeggiator active, the voice is not released and soundingNote is kept.
        if (arpeggiatorActive)
            return;

        if (auto* v = voice())
            v->noteOff (note, velocity);

        soundingNote = ArpStep {};
        return;
    }

    const ArpStep chosen = choose();

    if (chosen.pitch == soundingNote.pitch)
        return;

    // Returning to a held key retriggers at offset 0 with that key's stored velocity. With latest
    // priority, holding 60 then 64 and releasing 64 plays 60.
    if (auto* v = voice())
        v->noteOn (chosen.pitch, chosen.velocity, 0);

    soundingNote = chosen;
}

void SimpleVoice::allNotesOff()
{
    // soundingNote is left as it was.
    for (auto& child : children)
        if (! child->isReleased())
            child->noteOff (-1, 0);

    numHeld = 0;
}

void SimpleVoice::releaseAll()
{
    // Unlike allNotesOff, this passes note 0.
    for (auto& child : children)
        if (! child->isReleased())
            child->noteOff (0, 0);

    numHeld = 0;
}

void SimpleVoice::releaseHeldKeys()
{
    if (numHeld == 0)
        return;

    // The last note-off, with the sounding key as the last one left.
    const int32_t sounding = soundingNote.pitch;
    // Cleared before the early return, so an active arpeggiator still loses the held keys.
    numHeld = 0;

    if (arpeggiatorActive)
        return;

    if (auto* v = voice(); v != nullptr && sounding >= 0)
        v->noteOff (sounding, 0);

    soundingNote = ArpStep {};
}

void SimpleVoice::reset()
{
    allNotesOff();
    SimpleObject::reset();
}

void SimpleVoice::setPitchWheel (int32_t value)
{
    auto* v = voice();

    if (v == nullptr)
        return;

    // Maps 0..16383 to -1..1. With pitchWheelRange 2 and a value of 16383, cents is 200 and the
    // ratio is 2^(200/1200) ≈ 1.1225.
    const float position = 2.0f * static_cast<float> (static_cast<double> (value) / 16383.0) - 1.0f;
    const float cents = static_cast<float> (static_cast<double> (v->pitchWheelRange) * 100.0 * static_cast<double> (position));
    v->pitchWheelPosition = position;
    v->pitchWheelRatio = std::pow (2.0, static_cast<double> (cents) / 1200.0);
}

void SimpleVoice::setChannelPressure (int32_t value)
{
    auto* v = voice();

    if (v == nullptr)
        return;

    // The squared curve softens low pressure: 64 gives about 0.254.
    const float quotient = static_cast<float> (static_cast<double> (value) / 127.0);
    v->channelPressure.store (quotient * quotient);
    v->updatePressureModulation();
}

void SimpleVoice::setKeyMode (int32_t mode)
{
    // Any nonzero mode becomes 1, which turns legato on.
    keyMode = mode == 0 ? 0 : 1;

    if (auto* v = voice())
        v->setLegato (keyMode == 1);
}
