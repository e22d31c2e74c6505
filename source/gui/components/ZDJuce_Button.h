#pragma once

/*
    The shared behaviour of the push and toggle controls: a toggle (stepping through the range)
    or momentary value, an optional click callback, an optional MIDI-drag source, the host change
    gesture and MIDI-learn marking. Its own face is a plain rounded plate; the text, diagonal,
    image and LED buttons draw their own faces.

    A release sends the empty message, which makes the button's attachment push the value. A
    button with MIDI drag enabled sends "mididrag,<n>" once per drag gesture. Message thread only.
*/

#include "ZDJuce_View.h"

#include <functional>

class ZDJuce_Button : public ZDJuce_View
{
public:
    ZDJuce_Button() = default;
    ~ZDJuce_Button() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    /** A half-black veil over the plate with the controller number ("--" for none). */
    void paintMidiLearnOverlay (juce::Graphics& g) override;

    void setOnColour (juce::Colour c) noexcept { onColour = c; }

    /** True when the value handed to the parameter is the range's maximum: the button is "on". */
    bool isOn() const noexcept { return getParameterValue() == maxValue; }

    /** The number of step sequences that a MIDI-drag button can export (indices 0 and 1). */
    static constexpr int numDragSequences = 2;
    static constexpr juce::uint32 shadowColour = 0x90000000;

    //==============================================================================
    std::function<void (float)> clickCallback;
    bool pressed = false;
    juce::Colour onColour { 0xff000000 };
    juce::Colour glowColour { 0x00000000 };
    bool momentary = false;
    bool midiDragEnabled = false;
    int midiDragSequenceIndex = -1;

protected:
    /** The rectangle a half shadow radius inside the bounds, where the plate and the overlay go. */
    juce::Rectangle<int> plateBounds() const;
    /** The value a release gives: 0 for a momentary button, else the next step, wrapping at the maximum. */
    float nextValue() const;

private:
    bool midiDragSent = false;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_Button)
};
