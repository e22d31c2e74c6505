#pragma once

/*
    A small bar showing the level at the audio device manager's inputs, read twenty times a
    second. The manager measures its input level only while a meter like this one holds its
    level getter. Message thread only.
*/

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

class SimpleDeviceManagerInputLevelMeter : public juce::Component,
                                           private juce::Timer
{
public:
    explicit SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager);

    void paint (juce::Graphics& g) override;

    /** Reads the manager's level again; repaints when it has moved. */
    void update();
    /** The last level read (0 silence, 1 full scale). */
    double getLevel() const noexcept { return level; }
    /** What the bar shows for a level: a cube-root curve, so that quiet inputs still move it. */
    static float displayedFraction (double level);

    static constexpr int updatesPerSecond = 20;

private:
    void timerCallback() override { update(); }

    juce::AudioDeviceManager::LevelMeter::Ptr levelGetter;
    double level = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDeviceManagerInputLevelMeter)
};
