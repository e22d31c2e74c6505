#pragma once

#include "engine/ArpStep.h"
#include "engine/SimpleObject.h"

#include <array>
#include <memory>
#include <vector>

class SimpleMultiParam;
class wyxvoice;

/**
    The key assignment between the note sources and the one monophonic voice.

    It keeps the held keys in the order they were pressed, picks the sounding one
    by priority (lowest, latest or highest), returns to a still-held key when the
    sounding key goes up and releases the voice with the last key. The held list
    has a fixed capacity: a note-on beyond it drops the oldest record. Audio thread only.
*/
class SimpleVoice : public SimpleObject
{
public:
    static constexpr int32_t heldCapacity = 127;
    enum Priority : int32_t { lowest = 0, latest = 1, highest = 2 };

    SimpleVoice();
    ~SimpleVoice() override;

    bool addChild (SimpleObject* child) override;
    void noteOn (int32_t note, int32_t velocity, int32_t sampleOffset) override;
    void noteOff (int32_t note, int32_t velocity) override;
    void reset() override;

    void allNotesOff();
    void releaseAll();
    /** Every held key goes up at once, as their note-offs would: the sounding note is released
        (a held sustain pedal keeps it), without returning to another key first. */
    void releaseHeldKeys();
    /** Forgets the held keys without touching the voice: another note source takes them over. */
    void forgetHeldKeys() noexcept { numHeld = 0; }
    void setPitchWheel (int32_t value);
    void setChannelPressure (int32_t value);
    void setKeyMode (int32_t mode);

    int32_t getNumHeld() const noexcept { return numHeld; }

    std::array<ArpStep, heldCapacity> heldNotes {};
    int32_t numHeld = 0;
    int32_t keyMode = 1;
    ArpStep soundingNote;
    int32_t notePriority = latest;
    bool arpeggiatorActive = false;
    int32_t maxChildren = 1;
    std::vector<std::unique_ptr<SimpleMultiParam>> multiParams;
    int32_t midiChannel = 0;

private:
    wyxvoice* voice() const noexcept;
    const ArpStep& choose() const noexcept;
    void removeHeld (int32_t note) noexcept;
    void dropOldestHeld() noexcept;
};
