#pragma once

/*
    The arpeggiator's interface towards the processor: the settings that its
    global engine parameters set and the clock state that the audio callback
    feeds. Notes are not arpeggiated yet: while the arpeggiator is inactive the
    processor routes every note straight to the key assignment.
*/

#include <cstdint>
#include <functional>

class SimpleVoice;

class ZDJuce_Arpeggiator
{
public:
    static constexpr double defaultTempo = 120.0;

    void setStepLength (float syncRateIndex) noexcept;
    void setSwing (float amount) noexcept;
    void updateMode (float value) noexcept;
    void setState (float value) noexcept;
    void setOctaves (float value) noexcept;
    void setThird (bool on) noexcept;
    void setFifth (bool on) noexcept;
    void setHostPlaying (bool playing) noexcept;
    void setTempo (double newBpm) noexcept;
    void setSampleRate (double rate) noexcept;
    void setKeysHeld (int32_t count) noexcept { keysHeld = count; }
    void setSustain (bool down) noexcept { sustainOn = down; }

    bool isActive() const noexcept { return active; }

    std::function<void (bool)> stepCallback;
    std::function<void()> stateResetCallback;
    std::function<void (int, int)> positionCallback;
    std::function<void (int, int, bool, bool)> sequenceEndCallback;

    SimpleVoice* voice = nullptr;
    double sampleRate = 44100.0;
    double bpm = 0.0;
    int32_t keysHeld = 0;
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
    int32_t stepLength = 1;
    int32_t swingOffset = 1;
    bool hostPlaying = false;
    bool active = false;

    /** Quarter notes per step of a division of the rate list; 0 outside it. */
    static float factorForDivision (int32_t division) noexcept;
};
