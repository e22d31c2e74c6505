/*
 * Places and styles labels and components by fractions of a reference component's size. Every
 * placement goes through one local helper that sets the size first and then the centre.
 */
#include "ZDJuce_VYM_HelperFunctions.h"

#include "EmbeddedTypefaces.h"
#include "ZDJuce_View.h"

namespace
{
    constexpr double belowWidth = 0.48;
    constexpr double belowHeight = 0.4;
    constexpr double belowCentreX = 0.5;
    constexpr double belowCentreY = 0.75;
    constexpr double titleHeight = 0.3;

    // The size is set before the centre, because centring positions the component by its current
    // width and height.
    void setSizeAndCentre (juce::Component& c, int width, int height, int centreX, int centreY)
    {
        c.setSize (width, height);
        c.setCentrePosition (centreX, centreY);
    }
}

juce::Font ZDJuce_VYM_HelperFunctions::getPanelTypeface() const
{
    // The scope operator calls the free function of the same name instead of this member.
    return ::getPanelTypeface();
}

void ZDJuce_VYM_HelperFunctions::placeCentredBelow (juce::Component& c, const juce::Component& ref) const
{
    const double w = ref.getWidth(), h = ref.getHeight();
    // With a 200 x 100 reference the component is 96 x 40, centred at (100, 75).
    setSizeAndCentre (c, (int) (belowWidth * w), (int) (belowHeight * h), (int) (belowCentreX * w), (int) (belowCentreY * h));
}

void ZDJuce_VYM_HelperFunctions::setLabelFontAndBounds (juce::Label& label, const juce::Component& ref, float xFraction,
                                                        float yFraction, int fontHeight, float widthFraction,
                                                        float heightFraction) const
{
    const auto w = (float) ref.getWidth(), h = (float) ref.getHeight();
    // The font height is used as given and does not scale with the reference.
    label.setFont (getPanelTypeface().withHeight ((float) fontHeight));
    setSizeAndCentre (label, (int) (w * widthFraction), (int) (h * heightFraction), (int) (w * xFraction), (int) (h * yFraction));
}

void ZDJuce_VYM_HelperFunctions::setTitleLabelFontAndBounds (juce::Label& label, const juce::Component& ref, float xFraction,
                                                             float yFraction, float fontHeight) const
{
    const auto w = (float) ref.getWidth(), h = (float) ref.getHeight();
    label.setFont (getPanelTypeface().withHeight (fontHeight));
    // The title is as wide as the reference and 0.3 of its height: with a 200 x 100 reference it
    // is 200 x 30, centred at (200 xFraction, 100 yFraction).
    setSizeAndCentre (label, ref.getWidth(), (int) (titleHeight * ref.getHeight()), (int) (w * xFraction), (int) (h * yFraction));
}

void ZDJuce_VYM_HelperFunctions::setLabelText (juce::Label& label, const juce::String& text) const
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    // Neither the label nor any of its children takes clicks.
    label.setInterceptsMouseClicks (false, false);
}

void ZDJuce_VYM_HelperFunctions::placeCentred (juce::Component& c, int width, int height, int centreX, int centreY) const
{
    setSizeAndCentre (c, width, height, centreX, centreY);
}

void ZDJuce_VYM_HelperFunctions::setKnobStyle (ZDJuce_View& view) const
{
    view.cornerSize = sectionCornerSize;
    view.dashedOutline = true;
    view.dashLength = sectionDashLength;
    // Fully transparent, so the View's paint skips the fill and the panel below shows through.
    view.backgroundColour = juce::Colour (0x00000000);
    view.outlineColour = juce::Colours::black;
}
