#include "ZDJuce_Arpeggiator.h"

#include "engine/SimpleVoice.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace
{
    // "2/4", "2/4t", "1/4d", "1/4", "1/4t", "1/8d", "1/8", "1/8t", "1/16d", "1/16", "1/16t", "1/32", "1/48", "1/64"
    constexpr std::array<float, 14> divisionFactors { 2.0f, 1.3333334f, 1.5f, 1.0f, 0.6666667f, 0.75f, 0.5f,
                                                      0.33333334f, 0.375f, 0.25f, 0.16666667f, 0.125f, 0.083333f, 0.0625f };
    constexpr float maxStepLength = 1.0e9f;
    constexpr int32_t thirdInterval = 4;
    constexpr int32_t fifthInterval = 7;
    constexpr int32_t semitonesPerOctave = 12;
    constexpr int32_t highestNote = 127;

    bool isPlayableNote (int32_t pitch) noexcept { return pitch >= 0 && pitch <= highestNote; }

    uint32_t freshSeed() noexcept
    {
        return static_cast<uint32_t> (std::chrono::steady_clock::now().time_since_epoch().count());
    }
} // namespace

//==============================================================================
template <int32_t Capacity>
void FixedStepList<Capacity>::removeAt (int32_t i) noexcept
{
    if (i < 0 || i >= count)
        return;

    std::copy (items.begin() + i + 1, items.begin() + count, items.begin() + i);
    --count;
}

template <int32_t Capacity>
int32_t FixedStepList<Capacity>::find (int32_t pitch) const noexcept
{
    for (int32_t i = 0; i < count; ++i)
        if (items[static_cast<size_t> (i)].pitch == pitch)
            return i;

    return -1;
}

template <int32_t Capacity>
void FixedStepList<Capacity>::sortByPitch (bool ascending) noexcept
{
    // Insertion sort: stable, in place, and the lists are short.
    for (int32_t i = 1; i < count; ++i)
    {
        const ArpStep step = items[static_cast<size_t> (i)];
        int32_t j = i;

        while (j > 0 && (ascending ? items[static_cast<size_t> (j - 1)].pitch > step.pitch
                                   : items[static_cast<size_t> (j - 1)].pitch < step.pitch))
        {
            items[static_cast<size_t> (j)] = items[static_cast<size_t> (j - 1)];
            --j;
        }

        items[static_cast<size_t> (j)] = step;
    }
}

template struct FixedStepList<ZDJuce_Arpeggiator::heldCapacity>;
template struct FixedStepList<ZDJuce_Arpeggiator::playCapacity>;

//==============================================================================
ZDJuce_Arpeggiator::ZDJuce_Arpeggiator()
    : shuffleRandom (freshSeed())
{
    for (auto& sequence : sequences)
        sequence.capacity = maxSequenceSteps;
}

float ZDJuce_Arpeggiator::factorForDivision (int32_t division) noexcept
{
    if (division < 0 || division >= static_cast<int32_t> (divisionFactors.size()))
        return 0.0f;

    return divisionFactors[static_cast<size_t> (division)];
}

void ZDJuce_Arpeggiator::setStepLength (float division) noexcept
{
    syncRate = static_cast<int32_t> (division);

    // A tempo that makes no sense counts as the default, a division outside the list as one
    // quarter note; a step is at least one sample long.
    const double tempo = std::isfinite (bpm) && bpm > 0.0 ? bpm : defaultTempo;
    const auto samplesPerBeat = static_cast<float> (sampleRate / (tempo / 60.0));
    const float factor = factorForDivision (syncRate);
    const float length = std::ceil ((factor > 0.0f ? factor : 1.0f) * samplesPerBeat);
    stepLength = static_cast<int32_t> (std::clamp (std::isfinite (length) ? length : 1.0f, 1.0f, maxStepLength));
}

void ZDJuce_Arpeggiator::setSwing (float amount) noexcept
{
    swingAmount = std::isfinite (amount) ? std::clamp (amount, 0.0f, 1.0f) : 0.0f;
    swingOn = swingAmount > 0.0f;
    const float offset = static_cast<float> (stepLength) * swingAmount * 0.5f + static_cast<float> (stepLength);
    swingOffset = static_cast<int32_t> (std::clamp (offset, 1.0f, maxStepLength));
}

void ZDJuce_Arpeggiator::setOctaves (float value) noexcept
{
    const auto x = std::clamp (static_cast<int32_t> (value), -3, 3);

    if (x == 0)
    {
        clearCurrentNote();
        octaveIndex = 0;
    }

    octaves = x;
}

void ZDJuce_Arpeggiator::setThird (bool on) noexcept
{
    thirdOn = on;
    if (on)
        fifthOn = false;
}

void ZDJuce_Arpeggiator::setFifth (bool on) noexcept
{
    fifthOn = on;
    if (on)
        thirdOn = false;
}

//==============================================================================
void ZDJuce_Arpeggiator::report (int32_t sequence, int32_t position) noexcept
{
    if (positionCallback)
        positionCallback (sequence, position);
}

void ZDJuce_Arpeggiator::reportNotPlaying (int32_t sequence) noexcept
{
    // A sequence being recorded shows its count, which only its recording changes.
    if (! (recording && recordSequence == sequence))
        report (sequence, 0);
}

void ZDJuce_Arpeggiator::reportStep (bool on) noexcept
{
    if (stepCallback)
        stepCallback (on);

    // A stopped pattern plays no sequence step any more.
    if (! on)
    {
        reportNotPlaying (0);
        reportNotPlaying (1);
    }
}

void ZDJuce_Arpeggiator::releaseVoice() noexcept
{
    if (voice != nullptr)
        voice->releaseAll();

    endedStepSounds = false;
}

void ZDJuce_Arpeggiator::voiceNoteOff (int32_t pitch) noexcept
{
    // -1 would mean "all notes off" to the key assignment; only real notes are released.
    if (voice != nullptr && isPlayableNote (pitch))
        voice->noteOff (pitch, 0);
}

void ZDJuce_Arpeggiator::clearCurrentNote() noexcept
{
    // The pattern starts again from its first step.
    forgetSoundingStep (Then::playsOn);
    stepIndex = 0;
}

void ZDJuce_Arpeggiator::forgetSoundingStep (Then then) noexcept
{
    // Forgotten without its note-off, the step would stay among the key assignment's keys: it
    // would take a later step of the same pitch for a key already down and not sound it, and
    // return to it when another key goes up.
    const bool heldLegato = (pendingNoteOff.pitch > -1 || lastNote.pitch > -1) && voice != nullptr && voice->arpeggiatorActive;
    endSoundingStep();
    currentNote.clear();
    lastNote.clear();

    // The key assignment holds the arpeggiator's steps legato: its note-off leaves the voice
    // sounding for the next step to take over. With no next step the voice is released.
    if (then == Then::playsOn)
        endedStepSounds = endedStepSounds || heldLegato;
    else if (heldLegato || endedStepSounds)
        releaseVoice();
}

ArpStep ZDJuce_Arpeggiator::pickHeldNote() const noexcept
{
    if (heldSteps.empty())
        return {};

    if (notePriority == 1)
        return heldSteps[heldSteps.size() - 1];

    int32_t chosen = 0;

    for (int32_t i = 1; i < heldSteps.size(); ++i)
        if (notePriority == 0 ? heldSteps[i].pitch < heldSteps[chosen].pitch : heldSteps[i].pitch > heldSteps[chosen].pitch)
            chosen = i;

    return heldSteps[chosen];
}

//==============================================================================
void ZDJuce_Arpeggiator::shuffle() noexcept
{
    for (int32_t i = playSteps.size() - 1; i > 0; --i)
        std::swap (playSteps[i], playSteps[shuffleRandom.next() % (i + 1)]);
}

void ZDJuce_Arpeggiator::updateMode (float value) noexcept
{
    const auto m = std::clamp (static_cast<int32_t> (value), 0, 7);

    if (m != mode)
        stepIndex = 0;

    reportNotPlaying (0);
    reportNotPlaying (1);
    sequenceMode = false;
    mode = m;

    if (m == sequence1 || m == sequence2)
    {
        const auto& sequence = sequences[static_cast<size_t> (m - sequence1)];

        if (! sequence.isEmpty())
        {
            sequenceMode = true;
            playSteps.clear();

            for (int32_t i = 0; i < sequence.size(); ++i)
                playSteps.add (sequence[i]);

            return;
        }
    }

    playSteps.copyFrom (heldSteps);

    switch (m)
    {
        case up:   playSteps.sortByPitch (true); break;
        case down: playSteps.sortByPitch (false); break;
        case upDown:
        case upAndDown:
        {
            scratchSteps.copyFrom (heldSteps);
            scratchSteps.sortByPitch (false);
            playSteps.sortByPitch (true);
            const int32_t first = m == upDown ? 1 : 0;
            const int32_t end = m == upDown ? scratchSteps.size() - 1 : scratchSteps.size();

            for (int32_t i = first; i < end; ++i)
                playSteps.add (scratchSteps[i]);
            break;
        }
        case random: shuffle(); break;
        default:     break;
    }
}

//==============================================================================
void ZDJuce_Arpeggiator::computeCurrentNote (const ArpStep& step, int32_t base) noexcept
{
    // A step sounds where the clock fires it: no offset within the block.
    currentNote = { base + semitonesPerOctave * octaveIndex + step.pitch, step.velocity, 0, step.type };

    if (thirdOn)
        currentNote.pitch += thirdInterval;
    else if (fifthOn)
        currentNote.pitch += fifthInterval;
}

void ZDJuce_Arpeggiator::stepNoteOn() noexcept
{
    const int32_t base = sequenceMode ? startNote : 0;

    if (stepIndex >= playSteps.size())
    {
        stepIndex = 0;
        return;
    }

    computeCurrentNote (playSteps[stepIndex], base);

    if (currentNote.type == ArpStep::rest)
    {
        if (lastNote.type == ArpStep::note)
            releaseVoice();
        return;
    }

    if (currentNote.type == ArpStep::tie)
        return;

    if (currentNote.pitch < 1)
    {
        stepIndex = stepIndex + 1 < playSteps.size() ? stepIndex + 1 : 0;
        computeCurrentNote (playSteps[stepIndex], base);
    }

    endSoundingStep();

    // Octaves, third, fifth and transposition can leave the MIDI range: such a step is silent.
    if (currentNote.type == ArpStep::note && voice != nullptr)
    {
        if (isPlayableNote (currentNote.pitch))
        {
            voice->noteOn (currentNote.pitch, currentNote.velocity, currentNote.offset);
            endedStepSounds = false;
        }
        else
        {
            releaseVoice();
        }
    }

    lastNote = currentNote;
    reportStep (true);
}

void ZDJuce_Arpeggiator::endSoundingStep() noexcept
{
    // A released key that was sounding is the step that sounds; its note-off stands for both.
    if (pendingNoteOff.pitch > -1)
        endPendingNoteOff();
    else if (lastNote.pitch > -1)
        voiceNoteOff (lastNote.pitch);
}

void ZDJuce_Arpeggiator::endPendingNoteOff() noexcept
{
    if (pendingNoteOff.pitch > -1)
    {
        voiceNoteOff (pendingNoteOff.pitch);
        pendingNoteOff = {};
    }
}

void ZDJuce_Arpeggiator::advanceStep() noexcept
{
    if (mode == sequence1 || mode == sequence2)
    {
        const int32_t playing = mode - sequence1;
        report (playing, stepIndex + 1);
        reportNotPlaying (1 - playing);
    }
    else
    {
        reportNotPlaying (0);
        reportNotPlaying (1);
    }

    if (stepIndex < playSteps.size() - 1)
    {
        ++stepIndex;
        return;
    }

    stepIndex = 0;

    if (octaves > 0)
        octaveIndex = octaveIndex < octaves ? octaveIndex + 1 : 0;
    else if (octaves < 0)
        octaveIndex = octaveIndex > octaves ? octaveIndex - 1 : 0;
}

//==============================================================================
void ZDJuce_Arpeggiator::startRunning() noexcept
{
    if (! running)
    {
        stepIndex = 0;
        freeCounter = 0;
        running = true;
    }
}

void ZDJuce_Arpeggiator::dropLatchedNotes (int32_t newStartNote) noexcept
{
    forgetSoundingStep (Then::playsOn);
    stepIndex = 0;
    octaveIndex = 0;
    heldSteps.clear();
    setStartNote (newStartNote);
    running = false;

    // A sequence keeps its steps: the new key only transposes them.
    if (! sequenceMode)
        playSteps.clear();
}

void ZDJuce_Arpeggiator::handleNoteOn (ArpStep note) noexcept
{
    if (recording)
    {
        auto& sequence = sequences[static_cast<size_t> (recordSequence)];
        const auto result = sequence.addStep (note);

        if (result != 0 && sequence.size() == 1)
            setStartNote (note.pitch);

        reportRecorded (recordSequence, result);
        return;
    }

    lockedToHostGrid = false;
    panic = Panic::none;

    // In HOLD and DAW START the first key after all were up starts a new set, in every mode.
    if (startsNewSet())
        dropLatchedNotes (note.pitch);

    // In HOLD no note-off shortens the held list: the oldest key makes room for a new one.
    if (sequenceMode)
    {
        heldSteps.addDroppingOldest (note);
        const auto picked = pickHeldNote();

        if (picked.pitch != startNote)
        {
            stepIndex = 0;
            octaveIndex = 0;
        }

        setStartNote (picked.pitch);

        if (! running)
        {
            freeCounter = 0;
            running = true;
        }
        return;
    }

    if ((state == hold || state == dawStart) && heldSteps.find (note.pitch) >= 0)
    {
        startRunning();
        return;
    }

    playSteps.add (note);
    heldSteps.addDroppingOldest (note);
    setStartNote (heldSteps[heldSteps.size() - 1].pitch);
    updateMode (static_cast<float> (mode));

    // A second key after the first one sounded alone goes next; keys that arrive together
    // before any step sounded start the pattern from its first step.
    if (stepIndex == 0 && playSteps.size() == 2 && ! hostPlaying && lastNote.pitch > -1)
        stepIndex = 1;

    startRunning();
}

void ZDJuce_Arpeggiator::stopAndRelease() noexcept
{
    reportStep (false);
    forgetSoundingStep (Then::stops);
    releaseVoice();
    running = false;
}

void ZDJuce_Arpeggiator::handleNoteOff (int32_t note, int32_t) noexcept
{
    if (recording || sustainOn)
        return;

    if (sequenceMode)
    {
        if (keysHeld == 0)
        {
            stopAtLastKeyUp();
            heldSteps.clear();
            return;
        }

        const auto found = heldSteps.find (note);

        if (found < 0)
            return;

        heldSteps.removeAt (found);

        if (! heldSteps.empty())
            setStartNote (pickHeldNote().pitch);
        return;
    }

    endPendingNoteOff();

    if (keysHeld == 0)
    {
        stopAtLastKeyUp();
        updateMode (static_cast<float> (mode));

        if (state == on)
        {
            playSteps.clear();
            heldSteps.clear();
        }

        stepIndex = 0;
        return;
    }

    if (state != on)
        return;

    const auto inPlay = playSteps.find (note);

    if (inPlay < 0)
        return;

    if (const auto held = heldSteps.find (note); held >= 0)
        heldSteps.removeAt (held);

    if (note == currentNote.pitch)
        pendingNoteOff = playSteps[inPlay];
    else
        voiceNoteOff (note);

    playSteps.removeAt (inPlay);
    updateMode (static_cast<float> (mode));
}

void ZDJuce_Arpeggiator::stopAtLastKeyUp() noexcept
{
    // DAW START latches the keys let go. While the host plays they play on at once from the
    // first step, as keys let go in HOLD play on: the step sounding now sounds until the next
    // one takes the voice over. With the transport stopped they wait for it.
    if (state == dawStart && hostPlaying)
        forgetSoundingStep (Then::playsOn);
    else
        stopAndRelease();

    running = false;
    stepIndex = 0;
    octaveIndex = 0;
}

void ZDJuce_Arpeggiator::setSustain (bool down) noexcept
{
    // The pedal going up after the keys stops the pattern as the last key going up does: the
    // next keys start it again from its first step, in its first octave. After All Notes Off
    // it ends the panic that it held back.
    if (keysHeld == 0 && sustainOn && ! down)
    {
        if (panic == Panic::heldByPedal)
        {
            silence();
        }
        else
        {
            stopAndRelease();
            forgetHeldSteps();
        }
    }

    sustainOn = down;
}

void ZDJuce_Arpeggiator::allNotesOff() noexcept
{
    keysHeld = 0;

    if (! sustainOn)
        silence();
    else
        panic = Panic::heldByPedal;
}

void ZDJuce_Arpeggiator::silence() noexcept
{
    // A step recording goes on: the keys it plays to the voice are the processor's to end. The
    // pattern's keys, held or latched before it, are gone all the same, so that none of them
    // plays again when it ends.
    stopPattern();
    panic = Panic::stopped;
}

void ZDJuce_Arpeggiator::stopPattern() noexcept
{
    stopAndRelease();
    forgetHeldSteps();
    // The play order is rebuilt: a sequence keeps its steps, held notes leave none.
    updateMode (static_cast<float> (mode));
}

void ZDJuce_Arpeggiator::forgetHeldSteps() noexcept
{
    heldSteps.clear();
    forgetSoundingStep (Then::stops);
    stepIndex = 0;
    octaveIndex = 0;
}

//==============================================================================
void ZDJuce_Arpeggiator::setHostPlaying (bool playing) noexcept
{
    hostPlaying = playing;

    if (playing)
    {
        // The pattern restarts on its first step, also after a panic. (A step recording ended
        // the step that sounded when it started: the keys it plays to the voice are not the pattern's.)
        if (panic == Panic::stopped)
            panic = Panic::none;

        forgetSoundingStep (Then::playsOn);
        stepIndex = 0;
        octaveIndex = 0;
        return;
    }

    // The processor's all-notes-off ends every note at the voice as the transport stops.
    if (state == dawStart && keysHeld == 0)
    {
        reportStep (false);
        running = false;
    }

    forgetSoundingStep (Then::stops);
}

void ZDJuce_Arpeggiator::fullReset() noexcept
{
    if (stateResetCallback)
        stateResetCallback();

    // The pattern's own step ends here whatever the lock: nothing plays it any more. ARP LOCK
    // keeps the voice's other notes (the keys a step recording plays to it).
    playSteps.clear();
    forgetHeldSteps();
    running = false;
    panic = Panic::none;

    if (! arpLocked)
        releaseVoice();

    reportStep (false);

    if (mode == sequence1 || mode == sequence2)
        updateMode (static_cast<float> (mode));
}

void ZDJuce_Arpeggiator::letGoOfKeysNotDown (std::span<const int32_t> keysDown) noexcept
{
    // From the newest key back, so that a key let go shortens the list only behind the loop.
    // With no key down the first one let go stops the pattern and empties the list, as the
    // last key going up does in ON.
    for (int32_t i = heldSteps.size() - 1; i >= 0; --i)
    {
        if (i >= heldSteps.size())
            continue;

        const auto pitch = heldSteps[i].pitch;

        if (std::find (keysDown.begin(), keysDown.end(), pitch) == keysDown.end())
            handleNoteOff (pitch, 0);
    }
}

void ZDJuce_Arpeggiator::setState (float value, std::span<const int32_t> keysDown) noexcept
{
    const auto x = std::clamp (static_cast<int32_t> (value), 0, 3);
    active = x != off || recording;

    if (voice != nullptr)
        voice->arpeggiatorActive = x != off && ! recording;

    // The state it is in already: the arpeggio plays on with its keys.
    if (x == state)
        return;

    // Between On and DAW Start the switch goes through Hold, as the knob does: the keys that
    // are down stay, whichever way the value came.
    if ((state == on && x == dawStart) || (state == dawStart && x == on))
        switchState (hold, keysDown);

    switchState (x, keysDown);
}

void ZDJuce_Arpeggiator::switchState (int32_t x, std::span<const int32_t> keysDown) noexcept
{
    if (state == on && x == hold)
    {
        // The held notes stay and, without note-offs, become latched.
    }
    else if (state == hold && x == on)
    {
        // The keys that are down play on; the latched ones go now.
        state = on;
        letGoOfKeysNotDown (keysDown);
    }
    else if (state == hold && x == dawStart)
    {
        // With the transport stopped the pattern waits for it: its step ends, locked or not.
        if (! hostPlaying)
        {
            running = false;
            reportStep (false);
            forgetSoundingStep (Then::stops);

            if (! arpLocked)
                releaseVoice();
        }
    }
    else if (state == dawStart && x == hold)
    {
        if (! hostPlaying && startNote >= 0 && mayRestartByItself())
            running = true;
    }
    else
    {
        fullReset();
    }

    state = x;
}

void ZDJuce_Arpeggiator::reset() noexcept
{
    playSteps.clear();
    heldSteps.clear();
    scratchSteps.clear();
    forgetSoundingStep (Then::stops);
    stepIndex = 0;
    octaveIndex = 0;

    if (stateResetCallback)
        stateResetCallback();

    running = false;
    updateMode (static_cast<float> (mode));
}
