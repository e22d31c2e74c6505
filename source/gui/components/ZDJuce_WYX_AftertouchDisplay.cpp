#include "ZDJuce_WYX_AftertouchDisplay.h"

#include "ValueGestures.h"
#include "core/ColourStrings.h"

#include <array>

namespace
{
    constexpr float nameFontFactor = 0.42f;
    constexpr float markThicknessFraction = 0.03f;

    const std::array<const char*, ZDJuce_WYX_AftertouchDisplay::numDestinations> destinationNames {
        "FILT", "AMPL", "MOD1", "MOD2", "LFOR"
    };
}

ZDJuce_WYX_AftertouchDisplay::ZDJuce_WYX_AftertouchDisplay()
{
    minValue = 0.0f;
    maxValue = static_cast<float> (numDestinations - 1);
    value = 0.0f;
    fontHeightFactor = nameFontFactor;
    dragMode = false;
    outlineColour = juce::Colour (0xff000000);
    foregroundColour = juce::Colour (0xffffffff);
    backgroundColour = colourFromHexString ("2F2D2E");

    for (int i = 0; i < numDestinations; ++i)
        menu.addItem (i + 1, getDestinationName (i));
}

ZDJuce_WYX_AftertouchDisplay::~ZDJuce_WYX_AftertouchDisplay()
{
    menu.clear();
}

juce::String ZDJuce_WYX_AftertouchDisplay::getDestinationName (int destination)
{
    return juce::isPositiveAndBelow (destination, numDestinations) ? juce::String (destinationNames[static_cast<size_t> (destination)])
                                                                   : juce::String();
}

bool ZDJuce_WYX_AftertouchDisplay::opensMenu (const juce::MouseEvent& e)
{
    return e.mods.isRightButtonDown() || e.mods.isCtrlDown();
}

void ZDJuce_WYX_AftertouchDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (opensMenu (e))
    {
        const auto at = e.getScreenPosition();
        auto options = juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 });

        // Inside a window the menu belongs to it (in a plug-in the editor is the top level), so it
        // follows the window's scale and does not rely on the process-wide desktop settings.
        if (getParentComponent() != nullptr)
            options = options.withParentComponent (getTopLevelComponent());

        juce::Component::SafePointer<ZDJuce_WYX_AftertouchDisplay> safeThis (this);
        menu.showMenuAsync (options, [safeThis] (int result)
                            {
                                if (safeThis != nullptr)
                                    safeThis->menuItemChosen (result);
                            });
    }

    stepperMouseDown (e);
}

void ZDJuce_WYX_AftertouchDisplay::mouseUp (const juce::MouseEvent& e)
{
    if (opensMenu (e))
        return;

    ZDJuce_Display::mouseUp (e);
}

void ZDJuce_WYX_AftertouchDisplay::menuItemChosen (int result)
{
    // Only the menu's own items choose a destination: a dismissed menu gives 0.
    if (! juce::isPositiveAndNotGreaterThan (result, numDestinations) || result == 0)
        return;

    // The choice is a step of its own, apart from anything changed while the menu was open.
    ValueGestures::beginUndoStep (*this);
    value = static_cast<float> (result - 1);
    repaint();
    sendActionMessage ({});
}

void ZDJuce_WYX_AftertouchDisplay::paint (juce::Graphics& g)
{
    font.setHeight (static_cast<float> (getWidth()) * fontHeightFactor);

    paintStepperFace (g, markThicknessFraction * static_cast<float> (getHeight()), [this] (juce::Graphics& layer, juce::Path&)
    {
        text = getDestinationName (valueIndex());
        layer.setFont (font);
        layer.setColour (foregroundColour);
        layer.drawText (text, textBox(), juce::Justification::centred, true);
    });
}
