#pragma once

/*
    The base of every control and panel of the editor.

    A view holds what all controls share: a value in the parameter's units and its normalised
    position, the range and default copied from the host parameter it is bound to (by a
    GUIAttachment), an optional cubic skew between position and parameter value, integer and
    three-position rounding, the MIDI-learn state and the drawing attributes of a box. A plain
    view draws a filled, optionally dashed, outlined box; controls draw themselves and call
    paintMidiLearnOverlay at the end of their paint in learn mode.

    Controls change their own value (setValue) and send an action message (ActionMessages.h);
    their attachment reads getParameterValue when the message is delivered. The parameter side
    moves the control through setNormalisedValue.

    Panels write the fields directly while they build their controls. Message thread only.
*/

#include "core/MidiLearnControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class ZDJuce_View : public juce::Component,
                    public juce::ActionBroadcaster,
                    public MidiLearnControl
{
public:
    ZDJuce_View();
    ~ZDJuce_View() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    /** Locked: nothing. Learn mode: forgets the controller and sends "clearCC". Otherwise: resets to the default. */
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    /** The learn overlay: a half-black veil with the controller number ("--" for none). */
    virtual void paintMidiLearnOverlay (juce::Graphics& g);
    /** Sets the value from the control side (drags, clicks, reset), in the parameter's units. */
    virtual void setValue (float v);
    /** Called after setNormalisedValue changed the value. */
    virtual void valueChanged() {}

    /** Sets the control from the parameter's normalised value (0..1). */
    void setNormalisedValue (float x);
    /** The value to hand to the parameter: skewedValue in skew mode, else value. */
    float getParameterValue() const noexcept { return skew ? skewedValue : value; }
    /** Sets the default value and sends the value message "<value>,<index>". */
    void resetToDefault();
    void toggleLearnTarget();
    /** A press in learn mode: marks the control as the learn target (repainting only on a change). */
    void markLearnTarget();

    //==============================================================================
    // MidiLearnControl
    /** The parameter the control is bound to now (a re-bound control's changes with its mode),
        else its own parameter ID. */
    juce::String getLearnParameterID() const override;
    void showLearntController (int newCcNumber) override;
    bool isLearnTargetMarked() const override { return learnTarget; }
    void setLearnTargetMarked (bool marked) override;

    //==============================================================================
    void setParameterID (const juce::String& id) { parameterID = id; }
    juce::String getParameterID() const { return parameterID; }
    void setTypeface (juce::Font newFont) { font = std::move (newFont); }
    void setText (const juce::String& text) { captionText = text; }
    void setShowText() noexcept { showText = true; }
    void setMidiLearnMode (bool on) noexcept { midiLearnMode = on; }
    void setContinuous (bool on) noexcept { continuous = on; }
    void setLocked (bool on) noexcept { locked = on; }
    void setSkew() noexcept { skew = true; }
    void setDashed() noexcept { dashedOutline = true; }
    void setDashThickness (float t) noexcept { dashThickness = t; }
    void setDashLength (float length) noexcept { dashLength = static_cast<int> (length); }
    void setDashGap (float gap) noexcept { dashGap = static_cast<int> (gap); }
    void setCornerSize (int size) noexcept { cornerSize = size; }
    void setShadowRadius (int radius) noexcept { shadowRadius = radius; }
    void setLineThickness (int thickness) noexcept { lineThickness = thickness; }
    void setBackgroundColour (juce::Colour c) noexcept { backgroundColour = c; }
    void setOutlineColour (juce::Colour c) noexcept { outlineColour = c; }
    void setForegroundColour (juce::Colour c) noexcept { foregroundColour = c; }
    void setTextColour (juce::Colour c) noexcept { textColour = c; }
    void setParameterIndex (int index) noexcept { parameterIndex = index; }
    void setMinValue (float v) noexcept { minValue = v; }
    void setMaxValue (float v) noexcept { maxValue = v; }
    void setDefaultValue (float v) noexcept { defaultValue = v; }
    float getMaxValue() const noexcept { return maxValue; }
    float getPosition() const noexcept { return position; }

    /** The fill of a box with the defaults: the light panel colour. */
    static juce::Colour defaultBackgroundColour();
    static constexpr juce::uint32 overlayTargetColour = 0xffffa500;
    static constexpr juce::uint32 overlayOtherColour = 0xffffffff;

    //==============================================================================
    bool learnable = false;
    int ccNumber = -1;
    bool midiLearnMode = false;
    bool learnTarget = false;
    int parameterIndex = -1;
    float value = 0.0f;
    float position = 0.0f;
    float skewedValue = 0.0f;
    float skewedPosition = 0.0f;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    bool continuous = true;
    bool skew = false;
    bool locked = false;
    bool multiPosition = false;
    int numPositions = 0;
    bool hasLinkedView = false;
    ZDJuce_View* linkedView = nullptr;
    int lineThickness = 1;
    int shadowRadius = 0;
    int cornerSize = 0;
    bool dashedOutline = false;
    float dashThickness = 0.5f;
    int dashLength = 4;
    int dashGap = 3;
    juce::Colour backgroundColour;
    juce::Colour outlineColour { 0x00ffffff };
    juce::Colour foregroundColour { 0xffffffff };
    juce::Colour textColour { 0xffffffff };
    juce::String captionText;
    juce::Font font;
    bool showText = false;
    std::array<juce::Colour, 2> learnTextColours { juce::Colour (overlayTargetColour), juce::Colour (overlayOtherColour) };
    float valueAtMouseDown = 0.0f;
    juce::String parameterID;
    juce::ParameterAttachment* attachment = nullptr;
    /** The host parameter of the binding in force (set by GUIAttachment), null when unbound. */
    juce::RangedAudioParameter* boundParameter = nullptr;
    juce::UndoManager* undoManager = nullptr;

protected:
    /** The learn overlay's text: the controller number ("--" for none) in the target or the
        other colour, centred in box and shortened with an ellipsis when too long. */
    void paintLearnText (juce::Graphics& g, juce::Rectangle<int> box, float fontHeight) const;
    /** The text box of the overlay: 0.4 x 0.2 of the view, centred (integer halves). */
    juce::Rectangle<int> centredLearnTextBox() const;

private:
    /** The value a normalised parameter position gives, rounded as an integer or three-position control. */
    float roundedValue (float unroundedValue) const;

    /** What the dashed outline was built for. */
    struct DashedShape
    {
        juce::Rectangle<float> box;
        int cornerSize = 0;
        float thickness = 0.0f;
        int length = 0, gap = 0;
        bool operator== (const DashedShape&) const = default;
    };

    DashedShape dashedShape;
    juce::Path dashes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDJuce_View)
};
