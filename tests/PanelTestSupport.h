#pragma once

/*
    What the side-panel tests share: a parameter state built from the instrument's own layout,
    a read-out display that records what bindings ask of it, and snapshots of a panel at the
    reference height and at double size.
*/

#include "ControlTestRig.h"

#include <gtest/gtest.h>
#include "ParameterHostProcessor.h"
#include "core/WyxAudioProcessor.h"
#include "gui/components/GUIAttachment.h"
#include "gui/components/ParameterReadOut.h"
#include "gui/components/ZDJuce_View.h"

#include <memory>
#include <vector>

namespace vym::test
{

inline constexpr int sidePanelWidth = 170;
inline constexpr int sidePanelHeight = 616;

/** The instrument's host parameters on a processor that does nothing else. */
struct InstrumentParameters
{
    ParameterHostProcessor processor { WyxAudioProcessor::createParameterLayout (false) };
    juce::AudioProcessorValueTreeState& state = processor.state;
    juce::UndoManager undoManager;

    /** The parameter of id set to a plain value, as a host would set it. */
    void set (const juce::String& id, float plainValue)
    {
        auto* p = state.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }
};

/** Records the parameters that bindings show and clear. */
struct RecordingReadOut : ParameterReadOut
{
    void showParameter (juce::RangedAudioParameter& p, ZDJuce_View&) override { shown.add (p.getParameterID()); }
    void clearMidiMapping (juce::RangedAudioParameter& p, ZDJuce_View&) override { cleared.add (p.getParameterID()); }
    juce::StringArray shown, cleared;
};

/** The parameter IDs of the controls, in list order. */
inline std::vector<std::string> idsOf (const std::vector<ZDJuce_View*>& controls)
{
    std::vector<std::string> ids;
    for (auto* c : controls)
        ids.push_back (c->getParameterID().toStdString());
    return ids;
}

/** The controls whose parameter ID is not a parameter of the state. */
inline std::vector<std::string> unknownIDs (const std::vector<ZDJuce_View*>& controls, juce::AudioProcessorValueTreeState& state)
{
    std::vector<std::string> missing;
    for (auto* c : controls)
        if (state.getParameter (c->getParameterID()) == nullptr)
            missing.push_back (c->getParameterID().toStdString());
    return missing;
}

/** A child of a panel and its expected bounds in the panel's coordinates. */
struct BoundsCase
{
    const char* name;
    const juce::Component* component;
    juce::Rectangle<int> bounds;
};

inline void expectBoundsInPanel (const juce::Component& panel, std::initializer_list<BoundsCase> cases, bool mustBeVisible = false)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (panel.getLocalArea (c.component->getParentComponent(), c.component->getBounds()), c.bounds);
        if (mustBeVisible)
        {
            EXPECT_TRUE (c.component->isVisible());
        }
    }
}

/** Binds every listed control whose ID is not in skip, as the instrument container does. */
inline std::vector<std::unique_ptr<GUIAttachment>> bindAll (const std::vector<ZDJuce_View*>& controls, InstrumentParameters& parameters,
                                                            const juce::StringArray& skip = {})
{
    std::vector<std::unique_ptr<GUIAttachment>> bindings;
    for (auto* c : controls)
        if (! skip.contains (c->getParameterID()))
            bindings.push_back (std::make_unique<GUIAttachment> (*parameters.state.getParameter (c->getParameterID()), *c,
                                                                 &parameters.undoManager, nullptr));
    return bindings;
}

/** Paints the panel at the reference size and at double size; writes "<name>.png" and "<name>_x2.png". */
/** The learn overlay's text colours: orange on the learn target, white on every other control. */
inline bool isLearnTargetOrange (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 110 && c.getGreen() < 200 && c.getBlue() < 60; }
inline bool isWhite (juce::Colour c) { return c.getRed() > 225 && c.getGreen() > 225 && c.getBlue() > 225; }

/** A panel in learn mode: the learn target's overlay text shows orange, another control's does not. */
inline void expectLearnOverlayColours (juce::Component& panel, ZDJuce_View& target, ZDJuce_View& other)
{
    target.learnTarget = true;
    target.repaint();
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    const auto area = [&panel] (juce::Component& c) { return panel.getLocalArea (&c, c.getLocalBounds()); };
    EXPECT_GT (countPixels (image, area (target), isLearnTargetOrange), 3) << target.getParameterID();
    EXPECT_EQ (countPixels (image, area (other), isLearnTargetOrange), 0) << other.getParameterID();
    target.learnTarget = false;
    target.repaint();
}

inline bool writePanelSnapshots (juce::Component& panel, const juce::String& name)
{
    bool ok = true;
    for (const int scale : { 1, 2 })
    {
        panel.setBounds (0, 0, sidePanelWidth * scale, sidePanelHeight * scale);
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
        ok = writePng (image, scale == 1 ? name : name + "_x2") && ok;
    }
    panel.setBounds (0, 0, sidePanelWidth, sidePanelHeight);
    return ok;
}

} // namespace vym::test
