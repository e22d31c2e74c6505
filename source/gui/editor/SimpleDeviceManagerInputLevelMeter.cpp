/*
 * Polls the level getter taken from the manager on each timer tick and paints the last level
 * through the look and feel's level meter.
 */
#include "SimpleDeviceManagerInputLevelMeter.h"

#include <cmath>

SimpleDeviceManagerInputLevelMeter::SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager)
    : levelGetter (manager.getInputLevelGetter())
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (updatesPerSecond);
}

float SimpleDeviceManagerInputLevelMeter::displayedFraction (double newLevel)
{
    // A level of 0.125 shows as 0.5 and 0.001 as 0.1. Anything above 1 is held at 1, and zero or
    // below shows an empty bar.
    return newLevel > 0.0 ? static_cast<float> (juce::jmin (1.0, std::cbrt (newLevel))) : 0.0f;
}

void SimpleDeviceManagerInputLevelMeter::update()
{
    const auto newLevel = levelGetter != nullptr ? levelGetter->getCurrentLevel() : 0.0;

    // Compared on the displayed scale, so changes the bar would not show cause no repaint.
    const auto moved = std::abs (displayedFraction (newLevel) - displayedFraction (level)) > 0.001f;
    level = newLevel;

    if (moved)
        repaint();
}

void SimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
{
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), displayedFraction (level));
}
