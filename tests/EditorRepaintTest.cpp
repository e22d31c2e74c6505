// What a shown editor repaints while the processor plays: each paint of the window is held
// against the components whose look the played notes may change.

#include "ArpRig.h"
#include "GuiTestSupport.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

using namespace vym::test;

namespace
{
/** Counts every paint of the window that holds the editor. Counted over the children: the
    window's own paint is left out where opaque panels cover all that is repainted. */
struct PaintCounter : juce::Component
{
    void paintOverChildren (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

/** The window that holds the editor. Each time it is painted, the region being painted (the
    areas invalidated since the last paint) is checked against the components allowed to
    change; the innermost components under any other part of it are kept as stray repaints. */
struct RepaintWatcher : juce::Component
{
    void paintOverChildren (juce::Graphics& g) override
    {
        ++paints;

        for (auto* c : allowed)
            g.excludeClipRegion (getLocalArea (c, c->getLocalBounds()));

        if (! g.isClipEmpty())
            collectStray (g, *this);
    }

    /** True when some visible descendant of parent lies in the clip region. */
    bool collectStray (juce::Graphics& g, juce::Component& parent)
    {
        bool found = false;

        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible() || ! g.clipRegionIntersects (getLocalArea (child, child->getLocalBounds())))
                continue;

            if (! collectStray (g, *child))
                stray.insert (describe (*child));

            found = true;
        }

        return found;
    }

    static std::string describe (juce::Component& c)
    {
        juce::String text (typeid (c).name());
        if (auto* view = dynamic_cast<ZDJuce_View*> (&c))
            text << " \"" << view->getParameterID() << "\"";
        return (text << " " << c.getName() << " at " << c.getBounds().toString()).toStdString();
    }

    std::vector<juce::Component*> allowed;
    std::set<std::string> stray;
    int paints = 0;
};

/** Runs the message loop until a second passes without a paint of the window; false if that never
    came. The bound is only a safety net: a loaded machine, or a sanitizer build, may take many
    seconds to paint a new editor, build its caches and lay out what its first ticks bring, and
    what a measurement sees must not depend on that. */
template <typename Window>
bool waitForQuiet (Window& window)
{
    return pumpUntil ([&] { const auto before = window.paints; pumpMessages (1000); return window.paints == before; }, 60000);
}
} // namespace

TEST (EditorRepaint, APlayingEditorRepaintsOnlyTheLampsTheStepDisplaysAndPolledControls)
{
    ArpRig rig;
    setDefaultView (rig.p.parameters.state, true, true);   // the extended view shows every panel at once
    rig.set ("arpSyncRate", 9.0f);   // 1/16 at 120 BPM: a step every 6000 samples
    RepaintWatcher window;
    WyxAudioProcessorEditor editor (rig.p);
    window.addAndMakeVisible (editor);
    window.setSize (editor.getWidth(), editor.getHeight());
    window.addToDesktop (0);
    window.setVisible (true);
    pumpMessages (300);
    ASSERT_TRUE (waitForQuiet (window)) << "the new editor's paints settle";

    auto& left = editor.container.leftSidePanel;
    auto& lamp = editor.moduleView.frontPanel->testNoteButton;
    ASSERT_TRUE (lamp.isShowing());
    ASSERT_TRUE (editor.moduleView.rearPanel->isShowing());
    ASSERT_TRUE (left.seq1StepDisplay.isShowing());
    window.allowed = { &lamp, &left.seq1StepDisplay, &left.seq2StepDisplay, &left.arpThirdButton,
                       &left.arpFifthButton, &left.seq1RecButton, &left.seq2RecButton };

    // Audio blocks of about the editor's poll interval, each followed by one.
    constexpr int blockSamples = 768;
    std::set<float> stepsShown, recordedStepsShown;
    const auto play = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            rig.run (blockSamples);
            pumpMessages (WyxAudioProcessorEditor::timerIntervalMs);
            stepsShown.insert (left.seq1StepDisplay.getParameterValue());
            recordedStepsShown.insert (left.seq2StepDisplay.getParameterValue());
        }
    };
    const auto playNotes = [&] (std::initializer_list<int> keys)
    {
        for (const auto note : keys)
        {
            rig.key (note);
            play (4);
            rig.key (note, false);
            play (4);
        }
    };

    // Notes without the arpeggiator: the lamp follows them.
    window.paints = 0;
    window.stray.clear();
    playNotes ({ 60, 61, 62, 63 });
    EXPECT_GT (window.paints, 0);
    EXPECT_EQ (window.stray, std::set<std::string> {});

    // A held key plays a sequence: the lamp and the step display move with the steps.
    juce::XmlElement notes ("notes");
    for (const int pitch : { 0, 3, 7, 12 })
    {
        auto* step = notes.createNewChildElement ("note");
        step->setAttribute ("pitch", pitch);
        step->setAttribute ("velocity", 100);
        step->setAttribute ("channel", 1);
    }
    rig.p.sequenceStore.loadSequences (0, notes);
    rig.set ("arpMode", 6.0f);
    rig.set ("arpState", 1.0f);
    play (2);
    ASSERT_TRUE (waitForQuiet (window));
    window.stray.clear();
    stepsShown.clear();

    rig.key (60);
    play (120);
    EXPECT_GE (stepsShown.size(), 4u) << "the step display followed the sequence";
    EXPECT_EQ (window.stray, std::set<std::string> {});
    rig.key (60, false);
    rig.set ("arpState", 0.0f);
    play (4);

    // Recording the second sequence: its step display counts the notes played in.
    left.seq2RecButton.setValue (1.0f);
    left.seq2RecButton.clickCallback (1.0f);
    play (2);
    ASSERT_TRUE (waitForQuiet (window));
    window.stray.clear();
    recordedStepsShown.clear();

    playNotes ({ 60, 64, 67, 72 });
    recordedStepsShown.erase (0.0f);   // a slow machine may still show the count of the empty recording
    EXPECT_EQ (recordedStepsShown, (std::set<float> { 1.0f, 2.0f, 3.0f, 4.0f }));
    EXPECT_EQ (window.stray, std::set<std::string> {});
    window.removeChildComponent (&editor);
}

TEST (EditorRepaint, AnIdleEditorPaintsNothingOnceStartedUp)
{
    WyxAudioProcessor processor (false);
    setDefaultView (processor.parameters.state);
    PaintCounter window;
    WyxAudioProcessorEditor editor (processor);
    window.addAndMakeVisible (editor);
    window.setSize (editor.getWidth(), editor.getHeight());
    window.addToDesktop (0);
    window.setVisible (true);
    pumpMessages (1000);
    ASSERT_GT (window.paints, 0);

    // The start-up work (bindings, arcs, the patch name) has settled within the first second of
    // a release build; a sanitizer build is several times slower, so the idle span starts once
    // no paint came for a while, and then lasts three seconds.
    ASSERT_TRUE (waitForQuiet (window)) << "the new editor's paints settle";
    window.paints = 0;
    pumpMessages (3000);
    EXPECT_EQ (window.paints, 0);

    processor.pushNoteLamp (1);   // a note: the lamp repaints
    pumpMessages (200);
    EXPECT_GT (window.paints, 0);
    window.removeChildComponent (&editor);
}
