// Front and rear panels of the instrument module at the reference size 652 x 614: where the
// sections, controls and screws land, which screws show in the normal and extended views, the
// separator between the two faces, and the labels that must let clicks through.

#include "PanelTestRig.h"

#include <gtest/gtest.h>

using vym::test::ModuleRig;

namespace
{
struct Expected
{
    const char* name;
    const juce::Component* component;
    juce::Rectangle<int> bounds; // empty position: only the size and centre are checked
    juce::Point<int> centre;
};

void expectPlaced (const Expected& e)
{
    const auto b = e.component->getBounds();
    EXPECT_EQ (b.getWidth(), e.bounds.getWidth()) << e.name;
    EXPECT_EQ (b.getHeight(), e.bounds.getHeight()) << e.name;

    if (e.bounds.getPosition() != juce::Point<int>())
        EXPECT_EQ (b.getPosition(), e.bounds.getPosition()) << e.name;
    else
        EXPECT_EQ (b.getCentre(), e.centre) << e.name;
}

juce::Rectangle<int> size (int w, int h) { return { w, h }; }

void collectLabels (juce::Component& c, std::vector<juce::Label*>& labels)
{
    for (auto* child : c.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
            labels.push_back (label);
        collectLabels (*child, labels);
    }
}
} // namespace

TEST (PanelGeometry, FrontPanelAtTheReferenceSize)
{
    ModuleRig rig;
    auto& f = rig.front();
    ASSERT_EQ (f.getBounds(), juce::Rectangle<int> (0, 0, 652, 614));

    const Expected cases[] = {
        { "vco1Section", &f.vco1Section, { 26, 49, 130, 375 }, {} },
        { "vco2Section", &f.vco2Section, { 183, 49, 130, 375 }, {} },
        { "vcfSection", &f.vcfSection, { 339, 49, 287, 375 }, {} },
        { "env1Section", &f.env1Section, size (235, 120), { 169, 492 } },
        { "env2Section", &f.env2Section, size (235, 120), { 482, 492 } },
        { "title", &f.titleLabel, size (652, 122), { 326, 22 } },
        { "vco1FrequencyKnob", &f.vco1FrequencyKnob, size (90, 90), { 65, 90 } },
        { "vco1ModSourceSwitch", &f.vco1ModSourceSwitch, size (78, 26), { 65, 262 } },
        { "vcfCutoffKnob", &f.vcfCutoffKnob, size (90, 90), { 64, 90 } },
        { "vcfResonanceKnob", &f.vcfResonanceKnob, size (90, 90), { 222, 90 } },
        { "bandpassSwitch", &f.bandpassSwitch, size (52, 26), { 222, 262 } },
        { "vco3MixKnob", &f.vco3MixKnob, size (90, 90), { 222, 330 } },
        { "env1AttackKnob", &f.env1AttackKnob, size (90, 90), { 39, 81 } },
        { "env2DecayKnob", &f.env2DecayKnob, size (90, 90), { 117, 81 } },
        { "env2SustainKnob (0.67, not 0.675)", &f.env2SustainKnob, size (90, 90), { 195, 80 } },
        { "lfoRateKnob", &f.lfoRateKnob, size (90, 90), { 326, 478 } },
        { "lfoSyncSwitch", &f.lfoSyncSwitch, { 306, 525, 39, 25 }, {} },
        { "oscSyncSwitch", &f.oscSyncSwitch, { 152, 163, 39, 25 }, {} },
        { "testNoteButton", &f.testNoteButton, size (39, 39), { 521, 583 } },
        { "screw top-left", &f.screws[0], size (19, 19), { 16, 12 } },
        { "screw top-right", &f.screws[1], size (19, 19), { 636, 12 } },
        { "screw bottom-left", &f.screws[2], size (19, 19), { 16, 606 } },
        { "screw bottom-right", &f.screws[3], size (19, 19), { 636, 606 } },
    };
    for (const auto& c : cases)
        expectPlaced (c);

    EXPECT_EQ (f.vcfSection.cornerSize, 19);
    EXPECT_EQ (f.vcfSection.dashLength, 9);
    EXPECT_EQ (f.vcfSection.dashGap, 5);
    EXPECT_FLOAT_EQ (f.vcfSection.dashThickness, 652 * 0.0008f);

    // The filter emblem sits in its 52-pixel square at the top middle of the filter section.
    const auto emblem = f.filterEmblem->getBoundsInParent();
    EXPECT_NEAR (emblem.getCentreX(), 143.5, 2.0);
    EXPECT_NEAR (emblem.getCentreY(), 112.5, 2.0);
    EXPECT_LE (juce::jmax (emblem.getWidth(), emblem.getHeight()), 53);
}

TEST (PanelGeometry, RearPanelAtTheReferenceSize)
{
    ModuleRig rig;
    auto& r = rig.rear();

    const Expected cases[] = {
        { "vco3Section", &r.vco3Section, { 26, 49, 130, 507 }, {} },
        { "lfoSection", &r.lfoSection, { 183, 49, 130, 375 }, {} },
        { "velocitySection", &r.velocitySection, { 339, 49, 287, 375 }, {} },
        { "filterTrackSection", &r.filterTrackSection, { 183, 433, 209, 120 }, {} },
        { "aftertouchSection", &r.aftertouchSection, { 417, 433, 209, 120 }, {} },
        { "vco3FrequencyKnob", &r.vco3FrequencyKnob, size (90, 90), { 65, 90 } },
        { "vco3WaveShapeSwitch", &r.vco3WaveShapeSwitch, size (78, 26), { 65, 176 } },
        { "vco3ModSourceSwitch", &r.vco3ModSourceSwitch, size (52, 26), { 65, 225 } },
        { "vco3ModEnvSwitch", &r.vco3ModEnvSwitch, size (78, 26), { 65, 288 } },
        { "vco3LfoModeSwitch", &r.vco3LfoModeSwitch, size (78, 26), { 65, 354 } },
        { "vco3RetriggerSwitch", &r.vco3RetriggerSwitch, size (52, 26), { 65, 405 } },
        { "vco3IntroKnob", &r.vco3IntroKnob, size (90, 90), { 65, 465 } },
        { "lfoWaveDisplay", &r.lfoWaveDisplay, size (72, 54), { 65, 90 } },
        { "lfoIntroKnob", &r.lfoIntroKnob, size (90, 90), { 65, 330 } },
        { "velocityMod2Knob", &r.velocityMod2Knob, size (90, 90), { 143, 162 } },
        { "velocityAmpKnob", &r.velocityAmpKnob, size (90, 90), { 222, 253 } },
        { "pressureAmountKnob", &r.pressureAmountKnob, size (90, 90), { 65, 81 } },
        { "pressureDestDisplay", &r.pressureDestDisplay, size (72, 54), { 147, 81 } },
        { "screw bottom-left", &r.screws[2], size (19, 19), { 16, 606 } },
        { "screw top-right", &r.screws[1], size (19, 19), { 636, 12 } },
    };
    for (const auto& c : cases)
        expectPlaced (c);

    EXPECT_FLOAT_EQ (r.lfoWaveDisplay.glowRadius, 3.26f);
    EXPECT_FLOAT_EQ (r.pressureDestDisplay.glowRadius, 3.26f);

    // The lower titles sit at 0.055 of the LFO section's height, not of their own.
    for (const auto* title : { &r.filterTrackLabels[0], &r.aftertouchLabels[0] })
        EXPECT_EQ (title->getBounds().getCentreY(), 20) << title->getText();
}

TEST (PanelGeometry, ScrewsAndSeparatorFollowTheExtendedView)
{
    ModuleRig rig;
    auto& f = rig.front();
    auto& r = rig.rear();
    // The outline colour "31322D", give or take the rounding of the blend.
    const auto isOutline = [] (juce::Colour c)
    { return std::abs (c.getRed() - 0x31) <= 2 && std::abs (c.getGreen() - 0x32) <= 2 && std::abs (c.getBlue() - 0x2d) <= 2; };

    for (const bool extended : { false, true })
    {
        f.extendedView = r.extendedView = extended;
        f.separatorStroke.setStrokeThickness (2.0f);
        r.separatorStroke.setStrokeThickness (2.0f);
        f.resized();
        r.resized();
        const auto name = extended ? "extended" : "normal";

        const bool frontShown[] = { true, extended, true, extended };
        const bool rearShown[] = { ! extended, extended, true, extended };
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (f.screws[i].isVisible(), frontShown[i]) << name << " front screw " << i;
            EXPECT_EQ (r.screws[i].isVisible(), rearShown[i]) << name << " rear screw " << i;
        }

        // The separator marks the edge where the two faces meet: right of the front, left of the rear.
        const auto frontImage = f.createComponentSnapshot (f.getLocalBounds(), false);
        const auto rearImage = r.createComponentSnapshot (r.getLocalBounds(), false);
        EXPECT_EQ (isOutline (frontImage.getPixelAt (651, 300)), extended) << name;
        EXPECT_EQ (isOutline (rearImage.getPixelAt (0, 300)), extended) << name;
    }
}

TEST (PanelGeometry, LabelsLetClicksThroughToTheControls)
{
    ModuleRig rig;
    std::vector<juce::Label*> labels;
    collectLabels (rig.module, labels);
    collectLabels (rig.rear(), labels); // a tab that is not shown is not a child of the module view
    ASSERT_EQ (labels.size(), 118u); // 6 of the module view, 58 of the front panel, 54 of the rear

    for (auto* label : labels)
    {
        bool self = true, children = true;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << label->getText();
    }

    // The oscillator-sync caption covers the section outlines behind it; the others are clear.
    EXPECT_TRUE (rig.front().oscSyncLabel.findColour (juce::Label::backgroundColourId).isOpaque());
    EXPECT_TRUE (rig.front().lfoSyncLabel.findColour (juce::Label::backgroundColourId).isTransparent());
}
