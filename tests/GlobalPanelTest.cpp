#include "PanelTestSupport.h"
#include "gui/editor/ZDJuce_VYM_GlobalPanel.h"

#include <gtest/gtest.h>

using namespace vym::test;

TEST (GlobalPanel, BuildsWithoutParentAndListsOnlyHostParameters)
{
    InstrumentParameters parameters;
    ZDJuce_VYM_GlobalPanel panel (parameters.state, nullptr);

    EXPECT_EQ (panel.getParentComponent(), nullptr);
    EXPECT_TRUE (panel.getBounds().isEmpty());
    EXPECT_TRUE (unknownIDs (panel.attachmentControls, parameters.state).empty());
    EXPECT_EQ (panel.knobControls.size(), 20u);
    EXPECT_EQ (panel.switchControls.size(), 4u);

    // The controls without a host parameter are built but kept out of the attachment list.
    for (auto* c : std::initializer_list<ZDJuce_View*> { &panel.phaserSpeedKnob, &panel.phaserDepthKnob, &panel.arpRateKnob,
                                                         &panel.arpStepsKnob, &panel.arpSyncSwitch, &panel.panKnob })
    {
        EXPECT_EQ (std::count (panel.attachmentControls.begin(), panel.attachmentControls.end(), c), 0) << c->getParameterID();
        EXPECT_EQ (c->attachment, nullptr);
    }

    // Never bound: a host change leaves its controls where they were built.
    parameters.set ("globalTune", 445.0f);
    EXPECT_EQ (panel.globalTuneDisplay.value, 440.0f);
    EXPECT_EQ (panel.octaveSelector.getParentComponent(), nullptr);
}
