#pragma once

/*
    The arpeggiator: turns the held keys into a stream of single notes on a tempo-synced
    step grid, or plays one of two recorded step sequences transposed by a held key.

    It lives on the audio thread. The processor hands it note events, the settings of its
    global engine parameters, the transport and, once per output sample, a clock tick; at
    each step it sends one note-off and one note-on to the key assignment (SimpleVoice).
    Requests of the message thread (step recording, rests, ties, sequence loads, the lock)
    reach it through the processor's command queue at the start of a block, and the
    sequences it records go back through published snapshots (takeSequenceSnapshot) and
    an atomic start note. Nothing here allocates or locks once constructed: every list
    has a fixed capacity.

    Callbacks (installed by the processor, called on the audio thread):
      stepCallback (true after a sounded step, false when the pattern stops)
      stateResetCallback (every full reset)
      positionCallback (sequence, position): recorded step count, -1 when full, or the
      playing step of a sequence (0 when none plays; never for the sequence being recorded)
      sequenceEndCallback (sequence, record, commit, finished): a recording filled its sequence
*/

#include "engine/ArpSequence.h"
#include "engine/ArpStep.h"
#include "engine/Rand15.h"
#include "engine/TripleBuffer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

class SimpleVoice;

/** A list of steps with a fixed capacity; adding beyond it is ignored. */
template <int32_t Capacity>
struct FixedStepList
{
    bool add (const ArpStep& step) noexcept
    {
        if (count >= Capacity)
            return false;

        items[static_cast<size_t> (count++)] = step;
        return true;
    }

    /** Adds the step; a full list first drops its oldest entry. */
    void addDroppingOldest (const ArpStep& step) noexcept
    {
        if (count >= Capacity)
            removeAt (0);

        add (step);
    }

    void removeAt (int32_t i) noexcept;
    int32_t find (int32_t pitch) const noexcept;
    void sortByPitch (bool ascending) noexcept;
    void clear() noexcept { count = 0; }
    bool empty() const noexcept { return count == 0; }
    int32_t size() const noexcept { return count; }
    ArpStep& operator[] (int32_t i) noexcept { return items[static_cast<size_t> (i)]; }
    const ArpStep& operator[] (int32_t i) const noexcept { return items[static_cast<size_t> (i)]; }

    template <int32_t Other>
    void copyFrom (const FixedStepList<Other>& other) noexcept
    {
        clear();
        for (int32_t i = 0; i < other.size(); ++i)
            add (other[i]);
    }

    std::array<ArpStep, static_cast<size_t> (Capacity)> items {};
    int32_t count = 0;
};

class ZDJuce_Arpeggiator
{
public:
    static constexpr double defaultTempo = 120.0;
    static constexpr int32_t heldCapacity = 127;
    static constexpr int32_t playCapacity = 2 * heldCapacity;
    static constexpr int32_t numSequences = 2;
    static constexpr int32_t defaultStartNote = 48;
    enum State : int32_t { off = 0, on = 1, hold = 2, dawStart = 3 };
    enum Mode : int32_t { play = 0, up, down, upDown, upAndDown, random, sequence1, sequence2 };

    /** The four fields of a sounding step; -1 everywhere means none. */
    struct NoteState
    {
        int32_t pitch = -1, velocity = -1, offset = -1, type = -1;
        void clear() noexcept { pitch = velocity = offset = -1; }
    };

    /** A sequence as the audio thread last published it. */
    struct SequenceSnapshot
    {
        std::array<ArpStep, ArpSequence::maxSteps> steps {};
        int32_t count = 0;
        bool present = false;      // recorded or loaded at least once
        uint32_t generation = 0;   // the last load from the message thread that it reflects
    };

    ZDJuce_Arpeggiator();

    // Callbacks --------------------------------------------------------------------
    void setStepCallback (std::function<void (bool)> f) { stepCallback = std::move (f); }
    void setStateCallback (std::function<void()> f) { stateResetCallback = std::move (f); }
    void setPositionCallback (std::function<void (int, int)> f) { positionCallback = std::move (f); }
    void setSequenceEndCallback (std::function<void (int, int, bool, bool)> f) { sequenceEndCallback = std::move (f); }

    // Settings (engine-parameter callbacks, prepareToPlay, tempo changes) -------------
    void setStepLength (float syncRateIndex) noexcept;
    void setSwing (float amount) noexcept;
    void updateMode (float value) noexcept;
    /** keysDown: the keys that are down now. Between ON and HOLD the pattern plays on; from
        HOLD to ON the latched keys that are not down are let go, as ON lets go of a key.
        Between ON and DAW START the switch passes HOLD, so the keys that are down stay. */
    void setState (float value, std::span<const int32_t> keysDown = {}) noexcept;
    void setOctaves (float value) noexcept;
    void setThird (bool on) noexcept;
    void setFifth (bool on) noexcept;
    void setTempo (double newBpm) noexcept { bpm = newBpm; }
    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    void setArpLocked (bool locked) noexcept { arpLocked = locked; }

    // Notes (the processor's note entry) --------------------------------------------
    void handleNoteOn (ArpStep note) noexcept;
    /** The second value is the note-off's release velocity, which nothing uses. */
    void handleNoteOff (int32_t note, int32_t velocity) noexcept;
    /** All Notes Off: no key is held any more. The pattern stops as when the last key goes up,
        latched notes included, unless the sustain pedal holds it (its release stops it then).
        Once stopped, nothing plays until a key is pressed or the transport starts. */
    void allNotesOff() noexcept;
    /** All Sound Off: the pattern stops whatever holds it, and nothing plays until a key is
        pressed or the transport starts. A step recording goes on, and its end brings back none
        of the keys held or latched before it. */
    void silence() noexcept;
    void setKeysHeld (int32_t count) noexcept { keysHeld = count; }
    void setSustain (bool down) noexcept;

    // Clock (the audio callback, once per sample) ------------------------------------
    void setHostPlaying (bool playing) noexcept;
    void setSamplePosition (int64_t position) noexcept;
    void clockTick() noexcept;
    void stepNoteOn() noexcept;
    void advanceStep() noexcept;

    // Step recording and sequences (requests of the message thread, applied by the audio thread)
    /** keysDown: the keys that are down now, in the order they were pressed. A recording plays
        the keys to the voice itself: the step sounding when it starts ends there. When it ends,
        the keys let go meanwhile go as their note-offs would have gone, and the keys still down
        are the arpeggiator's, as if pressed anew: a sequence plays transposed to them. */
    void setStepRecord (int32_t sequence, bool on, std::span<const ArpStep> keysDown = {}) noexcept;
    void recordRest() noexcept;
    void recordTie() noexcept;
    void setStartNote (int32_t note) noexcept;
    /** The message thread's start note (a restore, a recording put back), with the number of
        that request: the start notes published from then on carry it. */
    void setStartNoteFromMessageThread (int32_t note, uint32_t request) noexcept;
    /** Replaces sequence index by steps checked on the message thread; the mode stays (a
        sequence mode playing it takes the new steps). */
    void loadSequence (int32_t index, const SequenceSnapshot& loaded) noexcept;

    void reset() noexcept;
    void clearCurrentNote() noexcept;
    ArpStep pickHeldNote() const noexcept;

    bool isActive() const noexcept { return active; }
    bool isRecording() const noexcept { return recording; }
    const ArpSequence& getSequence (int32_t i) const noexcept { return sequences[static_cast<size_t> (i & 1)]; }

    /** Message thread: the latest published state of sequence i, when it changed since the last call. */
    bool takeSequenceSnapshot (int32_t i, SequenceSnapshot& out) noexcept;
    /** Audio thread: sequence i as it stands now, as it would be published. */
    SequenceSnapshot snapshotOf (int32_t i) const noexcept;
    /** Any thread: the start note as the audio thread last set it, and the number of the
        message thread's last start note request it had taken then. */
    struct PublishedStartNote
    {
        int32_t note = defaultStartNote;
        uint32_t request = 0;
        bool operator== (const PublishedStartNote&) const = default;
    };
    PublishedStartNote getPublishedStartNote() const noexcept;

    /** Quarter notes per step of a division of the rate list; 0 outside it. */
    static float factorForDivision (int32_t division) noexcept;

    std::function<void (bool)> stepCallback;
    std::function<void()> stateResetCallback;
    std::function<void (int, int)> positionCallback;
    std::function<void (int, int, bool, bool)> sequenceEndCallback;

    SimpleVoice* voice = nullptr;
    double sampleRate = 44100.0;
    double bpm = 0.0;
    int32_t keysHeld = 0;
    int32_t maxSequenceSteps = ArpSequence::maxSteps;
    bool sustainOn = false;
    int32_t notePriority = 1;
    int32_t mode = 0;
    int32_t octaves = 0;
    int32_t state = 0;
    bool thirdOn = false;
    bool fifthOn = false;
    bool swingOn = false;
    float swingAmount = 0.0f;
    int32_t syncRate = 6;
    int64_t hostCounter = 0;
    bool lockedToHostGrid = false;
    int32_t freeCounter = 0;
    int32_t stepLength = 1;
    int32_t stepIndex = 0;
    int32_t octaveIndex = 0;
    int32_t swingOffset = 1;
    FixedStepList<playCapacity> playSteps;
    ArpStep pendingNoteOff;
    FixedStepList<heldCapacity> heldSteps;
    FixedStepList<heldCapacity> scratchSteps;
    NoteState lastNote;
    NoteState currentNote;
    bool active = false;
    bool running = false;
    bool arpLocked = false;
    bool hostPlaying = false;
    std::array<ArpSequence, numSequences> sequences { ArpSequence (0), ArpSequence (1) };
    bool recording = false;
    int32_t recordSequence = 0;
    bool sequenceMode = false;
    int32_t startNote = defaultStartNote;

private:
    /** What follows the end of the step sounding now: more steps of the pattern (which take the
        voice over), or nothing of it (the voice is released with the step). */
    enum class Then { playsOn, stops };

    /** What the last panic (All Notes Off, All Sound Off) left behind: a pattern that the sustain
        pedal holds until it goes up, or a stop that only a key or the transport's start ends
        (DAW START does not start again by itself then). */
    enum class Panic { none, heldByPedal, stopped };

    /** The one way the step sounding now (currentNote, lastNote, pendingNoteOff) is forgotten:
        it ends at the voice first, so that the key assignment keeps no key of it. */
    void forgetSoundingStep (Then then) noexcept;
    void fullReset() noexcept;
    /** One step between two states: between neighbours (ON and HOLD, HOLD and DAW START) the
        pattern keeps its notes, every other step is a full reset. */
    void switchState (int32_t newState, std::span<const int32_t> keysDown) noexcept;
    /** ON from HOLD: each held key that is not among keysDown goes as its note-off would in ON. */
    void letGoOfKeysNotDown (std::span<const int32_t> keysDown) noexcept;
    void dropLatchedNotes (int32_t newStartNote) noexcept;
    void startRunning() noexcept;
    void stopAndRelease() noexcept;
    /** The last key let go (not held by the pedal): the pattern stops, or in DAW START while the
        host plays starts again from its first step with the keys let go. */
    void stopAtLastKeyUp() noexcept;
    void stopPattern() noexcept;
    /** Empties the held keys and the notes played, and starts the pattern from its first step. */
    void forgetHeldSteps() noexcept;
    /** HOLD and DAW START: the first key after all were up starts a new set of keys. */
    bool startsNewSet() const noexcept { return (state == hold || state == dawStart) && keysHeld == 1; }
    /** DAW START plays its pattern by itself while the host plays, unless a panic stopped it. */
    bool mayRestartByItself() const noexcept { return panic != Panic::stopped; }
    bool countHostLocked() noexcept;
    bool countFree() noexcept;
    void computeCurrentNote (const ArpStep& step, int32_t base) noexcept;
    /** Sends the note-off of the step sounding now: a deferred one first, else the last step's. */
    void endSoundingStep() noexcept;
    void endPendingNoteOff() noexcept;
    /** At the end of a recording: the notes it played to the voice end, the held keys that
        were let go meanwhile go as their note-offs would have gone, and the keys still down
        that the arpeggiator does not hold yet are pressed anew. */
    void takeUpKeysAfterRecording (std::span<const ArpStep> keysDown) noexcept;
    void releaseVoice() noexcept;
    void voiceNoteOff (int32_t pitch) noexcept;
    void reportRecorded (int32_t sequence, int32_t result) noexcept;
    void publishSequence (int32_t i) noexcept;
    void report (int32_t sequence, int32_t position) noexcept;
    /** Reports position 0 (no step playing) for a sequence that is not being recorded. */
    void reportNotPlaying (int32_t sequence) noexcept;
    void reportStep (bool on) noexcept;
    void shuffle() noexcept;

    /** The voice still sounds a step that was forgotten for the next step to take over. */
    bool endedStepSounds = false;
    Panic panic = Panic::none;
    Rand15 shuffleRandom;
    std::array<uint32_t, numSequences> loadedGeneration {};
    std::array<bool, numSequences> sequencePresent {};
    std::array<TripleBuffer<SequenceSnapshot>, numSequences> snapshots;
    /** The start note in the low 32 bits, the message thread's request number above them. */
    std::atomic<uint64_t> publishedStartNote { static_cast<uint32_t> (defaultStartNote) };
    uint32_t startNoteRequest = 0;
};
