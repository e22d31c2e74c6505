#pragma once

/*
    The knob of every panel: a black body with a wedge pointer outside it, a scalloped grip ring
    that turns with the value and a dark cap. Arcs (when shown) lie on the cap.

    A small knob can pass its own value on to one or two other knobs, which show it as their
    linked arc (refreshLinkedDisplays). It also keeps, without reading them, up to six knobs on
    which its panels show pressure trims. Message thread only.
*/

#include "ZDJuce_Knob.h"

#include <array>

class ZDJuce_WYX_SmallKnob : public ZDJuce_Knob
{
public:
    ZDJuce_WYX_SmallKnob();
    ~ZDJuce_WYX_SmallKnob() override = default;

    void paint (juce::Graphics& g) override;

    void showTurnArrows() noexcept { turnArrowsVisible = true; }
    /** Gives this knob's value to the linked knobs as their linked arc offset. */
    void refreshLinkedDisplays();

    static constexpr int numPressureTargets = 6;
    /** Pressure target number 1 to 6; other numbers are ignored. */
    void setPressureTarget (int number, ZDJuce_Knob* knob) noexcept;
    /** Pressure target number 1 to 6; null for other numbers or when not set. */
    ZDJuce_Knob* getPressureTarget (int number) const noexcept;

    juce::Path notchPath;
    juce::Path linkedArcPath;
    juce::Path secondaryArcPath;
    bool turnArrowsVisible = false;
    juce::Colour capColour;
    ZDJuce_Knob* firstLinkedKnob = nullptr;
    ZDJuce_Knob* secondLinkedKnob = nullptr;

private:
    void paintBody (juce::Graphics& g, juce::Point<float> centre) const;
    void paintPointer (juce::Graphics& g, juce::Point<float> centre) const;
    void paintTurnArrows (juce::Graphics& g, juce::Point<float> centre) const;
    void paintTurnArrows (juce::Graphics& g, juce::Point<float> centre, float reach) const;

    std::array<ZDJuce_Knob*, numPressureTargets> pressureTargets {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_WYX_SmallKnob)
};
