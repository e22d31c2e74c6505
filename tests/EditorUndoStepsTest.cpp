// The undo history as the mouse makes it: every drag, click or menu choice on a control is one
// step of its own, however quickly the next one follows; UNDO and REDO pressed right after a knob
// turn, before the value-tree state has copied the turn on its own timer, take that turn into
// account exactly. Values a learnt controller or the host sets are theirs: UNDO and REDO leave
// them where they are.

#include "ControlTestSupport.h"
#include "LearntControllers.h"
#include "PersistenceTestSupport.h"
#include "RunningAudio.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace vym::test;

namespace
{
/** Longer than the value-tree state's slowest copy of parameter values into its tree. */
constexpr int settleMs = 600;

/** An editor in the extended view (every panel laid out) on a processor with an empty history. */
struct UndoRig
{
    UndoRig()
    {
        setDefaultView (processor.parameters.state, true);
        editor = std::make_unique<WyxAudioProcessorEditor> (processor);
        setPlainValue (processor, "bendRange", 2.0f);
        setPlainValue (processor, "LFOWV", 1.0f);
        pumpMessages (settleMs);
        processor.undoManager.clearUndoHistory();
    }

    ~UndoRig() { editor.reset(); }

    void undo() { editor->moduleView.undoButton.clickCallback (1.0f); }
    void redo() { editor->moduleView.redoButton.clickCallback (1.0f); }

    std::map<juce::String, float> values (const std::vector<juce::String>& ids)
    {
        std::map<juce::String, float> v;
        for (const auto& id : ids)
            v[id] = plainValue (processor, id);
        return v;
    }

    /** Drags a control up by pixels and waits until its parameter has taken the new value. */
    void dragUp (ZDJuce_View& control, const juce::String& id, float pixels)
    {
        const auto before = plainValue (processor, id);
        const auto press = control.getLocalBounds().getCentre().toFloat();
        dragVertically (control, press, { -pixels * 0.5f, -pixels });
        ASSERT_TRUE (pumpUntil ([&] { return plainValue (processor, id) != before; })) << id;
    }

    ZDJuce_VYM_SidePanel_Right& right() { return editor->container.rightSidePanel; }
    ZDJuce_WYX_VYMRearPanel& rear() { return *editor->moduleView.rearPanel; }

    WyxAudioProcessor processor { false };
    std::unique_ptr<WyxAudioProcessorEditor> editor;
};

struct Gesture
{
    const char* name;
    std::function<void (UndoRig&)> make;
};
} // namespace

TEST (EditorUndoSteps, EachGestureOnADisplayIsOneStepHoweverQuicklyTheNextFollows)
{
    const Gesture bendUp { "BEND RANGE dragged up 40 px", [] (UndoRig& r) { r.dragUp (r.right().bendRangeDisplay, "bendRange", 40.0f); } };
    const Gesture feedback { "FEEDBACK knob turned", [] (UndoRig& r) { r.dragUp (r.right().delayFeedbackKnob, "delayFeedback", 30.0f); } };
    const Gesture waveClick { "LFO wave display clicked in its lower half", [] (UndoRig& r)
    {
        auto& wave = r.rear().lfoWaveDisplay;
        clickAt (wave, { wave.getWidth() * 0.5f, wave.getHeight() * 0.75f });
        ASSERT_TRUE (pumpUntil ([&] { return plainValue (r.processor, "LFOWV") == 2.0f; }));
    } };
    const Gesture destChoice { "MOD2 chosen in the DEST menu", [] (UndoRig& r)
    {
        r.rear().pressureDestDisplay.menuItemChosen (4);
        ASSERT_TRUE (pumpUntil ([&] { return plainValue (r.processor, "PRESSUREDEST") == 3.0f; }));
    } };

    const std::vector<juce::String> ids { "bendRange", "delayFeedback", "LFOWV", "PRESSUREDEST" };
    const struct
    {
        const char* name;
        std::vector<Gesture> gestures;
    } cases[] = {
        { "BEND RANGE 2 -> 6 -> 10", { bendUp, bendUp } },
        { "a knob, then a display", { feedback, waveClick } },
        { "a display, then a knob", { bendUp, feedback } },
        { "a drag, a click and a menu choice", { bendUp, waveClick, destChoice } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UndoRig rig;
        std::vector<std::map<juce::String, float>> after { rig.values (ids) };

        // One gesture after another, as fast as their messages are delivered.
        for (const auto& g : c.gestures)
        {
            g.make (rig);
            after.push_back (rig.values (ids));
            ASSERT_NE (after.back(), after[after.size() - 2]) << g.name << " changed nothing";
        }

        for (size_t undone = 1; undone <= c.gestures.size(); ++undone)
        {
            rig.undo();
            pumpMessages (50);
            EXPECT_EQ (rig.values (ids), after[c.gestures.size() - undone]) << "after UNDO " << undone;
        }

        EXPECT_FALSE (rig.processor.undoManager.canUndo()) << "no gesture left a step of its own";

        for (size_t redone = 1; redone <= c.gestures.size(); ++redone)
        {
            rig.redo();
            pumpMessages (50);
            EXPECT_EQ (rig.values (ids), after[redone]) << "after REDO " << redone;
        }
    }
}

TEST (EditorUndoSteps, UndoAndRedoRightAfterAKnobTurnTakeThatTurnIntoAccount)
{
    UndoRig rig;
    auto& knob = rig.right().delayFeedbackKnob;
    const auto start = plainValue (rig.processor, "delayFeedback");

    // A first turn, recorded by the state's own timer.
    rig.dragUp (knob, "delayFeedback", 20.0f);
    const auto first = plainValue (rig.processor, "delayFeedback");
    pumpMessages (settleMs);

    // UNDO at once after a second turn: the second turn goes, the first stays.
    rig.dragUp (knob, "delayFeedback", 20.0f);
    rig.undo();
    EXPECT_FLOAT_EQ (plainValue (rig.processor, "delayFeedback"), first) << "UNDO at once";
    pumpMessages (settleMs);
    EXPECT_FLOAT_EQ (plainValue (rig.processor, "delayFeedback"), first) << "UNDO at once, settled";

    // REDO at once after a turn made once the first turn was undone: the turn is a change of its
    // own that ends what there was to redo, so REDO brings back nothing over it.
    rig.undo();
    pumpMessages (settleMs);
    ASSERT_FLOAT_EQ (plainValue (rig.processor, "delayFeedback"), start);
    rig.dragUp (knob, "delayFeedback", 40.0f);
    const auto turned = plainValue (rig.processor, "delayFeedback");
    ASSERT_NE (turned, first);
    rig.redo();
    EXPECT_FLOAT_EQ (plainValue (rig.processor, "delayFeedback"), turned) << "REDO at once";
    pumpMessages (settleMs);
    EXPECT_FLOAT_EQ (plainValue (rig.processor, "delayFeedback"), turned) << "REDO at once, settled";

    rig.undo();
    pumpMessages (50);
    EXPECT_FLOAT_EQ (plainValue (rig.processor, "delayFeedback"), start) << "that turn was one step";
}

namespace
{
constexpr int cutoffController = 21;
constexpr int arpStateController = 20;
constexpr int arpFifthController = 22;
constexpr int controllerTop = 127;
constexpr int arpOffValue = 0;
constexpr int arpOnValue = 43;

/** An editor on a processor that plays, with VCF FREQUENCY, ARP STATE and ARP FIFTH learnt on
    controllers. */
struct OutsideValuesRig
{
    OutsideValuesRig() { pumpMessages (100); }

    /** A controller moved on the hardware: the audio thread sets the value, the message thread
        tells the editor and the host. Waits until both are done. */
    void control (int number, int value)
    {
        audio.control (number, value);
        awaitBlocks();
        pumpMessages (200); // the relay to the message thread and the state's copy
    }

    /** Until the audio thread has taken what was set so far. */
    void awaitBlocks()
    {
        const auto now = audio.blocks();
        ASSERT_TRUE (pumpUntil ([&] { return audio.blocks() >= now + 2; }));
    }

    /** Host automation, as the plug-in wrappers deliver it on the host's audio thread. */
    void automateFromAudioThread (const juce::String& id, float normalised)
    {
        auto* parameter = rig.processor.parameters.getParameter (id);
        std::thread host ([parameter, normalised]
        {
            parameter->setValue (normalised);
            parameter->sendValueChangedMessageToListeners (normalised);
        });
        host.join();
        pumpMessages (200);
    }

    /** Host automation on the message thread (a host that sets parameters from its interface). */
    void automateFromMessageThread (const juce::String& id, float normalised)
    {
        auto* parameter = rig.processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (normalised);
        pumpMessages (200);
    }

    LearntControllers learnt { { { "vcfcutoff", cutoffController },
                                 { "arpState", arpStateController },
                                 { "arpFifth", arpFifthController } } };
    UndoRig rig;
    RunningAudio audio { rig.processor };
};

struct OutsideMove
{
    const char* name;
    const char* id;
    std::function<void (OutsideValuesRig&)> start, later;
};

const OutsideMove outsideMoves[] = {
    { "learnt controller on VCF FREQUENCY, 10 then 110", "vcfcutoff",
      [] (OutsideValuesRig& r) { r.control (cutoffController, 10); },
      [] (OutsideValuesRig& r) { r.control (cutoffController, 110); } },
    { "learnt controller on ARP STATE, Off then On", "arpState",
      [] (OutsideValuesRig& r) { r.control (arpStateController, arpOffValue); },
      [] (OutsideValuesRig& r) { r.control (arpStateController, arpOnValue); } },
    { "host automation on the audio thread", "vcfcutoff",
      [] (OutsideValuesRig& r) { r.automateFromAudioThread ("vcfcutoff", 0.2f); },
      [] (OutsideValuesRig& r) { r.automateFromAudioThread ("vcfcutoff", 0.8f); } },
    { "host automation on the message thread", "vcfcutoff",
      [] (OutsideValuesRig& r) { r.automateFromMessageThread ("vcfcutoff", 0.2f); },
      [] (OutsideValuesRig& r) { r.automateFromMessageThread ("vcfcutoff", 0.8f); } },
};
} // namespace

TEST (EditorUndoSteps, UndoAndRedoTakeBackTheEditAndLeaveWhatAControllerOrTheHostSetSince)
{
    for (const auto& move : outsideMoves)
    {
        SCOPED_TRACE (move.name);
        OutsideValuesRig r;
        move.start (r);
        const auto atStart = plainValue (r.rig.processor, move.id);
        r.rig.processor.undoManager.clearUndoHistory();

        const auto mixBefore = plainValue (r.rig.processor, "delayMix");
        r.rig.dragUp (r.rig.right().delayMixKnob, "delayMix", 30.0f);
        const auto mixDragged = plainValue (r.rig.processor, "delayMix");
        pumpMessages (100);

        move.later (r);
        const auto outside = plainValue (r.rig.processor, move.id);
        ASSERT_NE (outside, atStart);

        r.rig.undo();
        pumpMessages (200);
        EXPECT_FLOAT_EQ (plainValue (r.rig.processor, "delayMix"), mixBefore) << "UNDO takes the drag back";
        EXPECT_FLOAT_EQ (plainValue (r.rig.processor, move.id), outside) << "UNDO leaves " << move.id;
        EXPECT_FALSE (r.rig.processor.undoManager.canUndo()) << "the drag was the only step";

        // Moved again between UNDO and REDO: the move takes nothing from what REDO brings back.
        move.start (r);
        const auto movedAgain = plainValue (r.rig.processor, move.id);
        ASSERT_NE (movedAgain, outside);
        r.rig.redo();
        pumpMessages (200);
        EXPECT_FLOAT_EQ (plainValue (r.rig.processor, "delayMix"), mixDragged) << "REDO brings the drag back";
        EXPECT_FLOAT_EQ (plainValue (r.rig.processor, move.id), movedAgain) << "REDO leaves " << move.id;
    }
}

TEST (EditorUndoSteps, UndoOfAnEditGivesBackTheValueBeforeItAlsoWhenAControllerMovedItSince)
{
    // The musician's edit is what UNDO takes back, whatever moved the parameter after it; the
    // controller's own later value is no step.
    OutsideValuesRig r;
    r.control (cutoffController, 10);
    r.rig.processor.undoManager.clearUndoHistory();

    const auto before = plainValue (r.rig.processor, "vcfcutoff");
    r.rig.dragUp (r.rig.editor->moduleView.frontPanel->vcfCutoffKnob, "vcfcutoff", 30.0f);
    const auto dragged = plainValue (r.rig.processor, "vcfcutoff");
    pumpMessages (100);
    r.control (cutoffController, 110);

    r.rig.undo();
    pumpMessages (200);
    EXPECT_FLOAT_EQ (plainValue (r.rig.processor, "vcfcutoff"), before) << "UNDO";
    EXPECT_FALSE (r.rig.processor.undoManager.canUndo());

    r.rig.redo();
    pumpMessages (200);
    EXPECT_FLOAT_EQ (plainValue (r.rig.processor, "vcfcutoff"), dragged) << "REDO";
}

namespace
{
/** The host's side of the processor: the latest value it was told of one parameter, and how often. */
struct ToldValues : juce::AudioProcessorListener
{
    explicit ToldValues (juce::AudioProcessor& p, int index) : processor (p), parameterIndex (index) { processor.addListener (this); }
    ~ToldValues() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (index == parameterIndex)
        {
            latest = value;
            ++count;
        }
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** Until the host has been told the value since the count was taken. */
    bool await (float value, int countBefore)
    {
        return pumpUntil ([&] { return count.load() > countBefore && latest.load() == value; });
    }

    juce::AudioProcessor& processor;
    const int parameterIndex;
    std::atomic<float> latest { -1.0f };
    std::atomic<int> count { 0 };
};
} // namespace

TEST (EditorUndoSteps, TheFifthTheMusiciansThirdSwitchedOffComesBackWithTheUndoOfTheThirdWhoeverSwitchedItOn)
{
    // THIRD and FIFTH exclude each other: the FIFTH that the musician's THIRD switched off is part
    // of that edit, also when the host or a learnt controller had switched it on.
    const struct
    {
        const char* name;
        std::function<void (OutsideValuesRig&)> fifthOn;
    } sources[] = {
        { "the musician's click", [] (OutsideValuesRig& r) { click (r.rig.editor->container.leftSidePanel.arpFifthButton); } },
        { "host automation on the audio thread", [] (OutsideValuesRig& r) { r.automateFromAudioThread ("arpFifth", 1.0f); } },
        { "host automation on the message thread", [] (OutsideValuesRig& r) { r.automateFromMessageThread ("arpFifth", 1.0f); } },
        { "a learnt controller", [] (OutsideValuesRig& r) { r.control (arpFifthController, controllerTop); } },
    };

    for (const auto& source : sources)
    {
        SCOPED_TRACE (source.name);
        OutsideValuesRig r;
        auto& left = r.rig.editor->container.leftSidePanel;
        const auto switches = [&r] { return std::pair { plainValue (r.rig.processor, "arpThird"), plainValue (r.rig.processor, "arpFifth") }; };
        ToldValues fifthTold { r.rig.processor, r.rig.processor.parameters.getParameter ("arpFifth")->getParameterIndex() };

        // FIFTH on, the host told of it (a controller's move by the message thread's relay) and
        // the engine playing it.
        source.fifthOn (r);
        ASSERT_TRUE (fifthTold.await (1.0f, 0));
        ASSERT_EQ (switches(), (std::pair { 0.0f, 1.0f }));
        r.awaitBlocks();

        // The engine turns FIFTH off at once; the relay's news of it completes the musician's step.
        const auto toldBefore = fifthTold.count.load();
        click (left.arpThirdButton);
        ASSERT_TRUE (pumpUntil ([&] { return switches() == std::pair { 1.0f, 0.0f }; }));
        ASSERT_TRUE (fifthTold.await (0.0f, toldBefore)) << "the relay tells the host FIFTH is off";

        // Each checked once the engine has played the values (two blocks) and the message
        // thread has told what the engine did, however slow the machine.
        r.rig.undo();
        r.awaitBlocks();
        pumpMessages (200);
        EXPECT_EQ (switches(), (std::pair { 0.0f, 1.0f })) << "UNDO of THIRD";
        r.rig.redo();
        r.awaitBlocks();
        pumpMessages (200);
        EXPECT_EQ (switches(), (std::pair { 1.0f, 0.0f })) << "REDO of THIRD";
    }
}

namespace
{
/** An editor on a processor that plays, for step recordings made with the keys. */
struct RecordingRig
{
    /** A key pressed and let go, each on a block of its own. */
    void play (int note)
    {
        audio.press (note);
        awaitBlocks();
        audio.release (note);
        awaitBlocks();
    }

    void awaitBlocks()
    {
        const auto now = audio.blocks();
        ASSERT_TRUE (pumpUntil ([&] { return audio.blocks() >= now + 2; }));
    }

    struct Shown
    {
        float cutoff, mode, state;
        size_t steps;

        bool operator== (const Shown& o) const
        {
            return cutoff == o.cutoff && mode == o.mode && state == o.state && steps == o.steps;
        }
    };

    Shown shown()
    {
        return { plainValue (rig.processor, "vcfcutoff"), plainValue (rig.processor, "arpMode"),
                 plainValue (rig.processor, "arpState"), rig.processor.sequenceStore.getSteps (0).size() };
    }

    UndoRig rig;
    RunningAudio audio { rig.processor };
};

std::ostream& operator<< (std::ostream& out, const RecordingRig::Shown& s)
{
    return out << "cutoff " << s.cutoff << ", MODE " << s.mode << ", STATE " << s.state << ", " << s.steps << " steps";
}
} // namespace

TEST (EditorUndoSteps, AStepRecordingIsAStepOfItsOwnAfterTheKnobDragBeforeIt)
{
    // MODE "Sequence 1" and STATE on come with the recording: UNDO takes them back with it, and
    // never with the drag the musician made before.
    constexpr float sequence1Mode = 6.0f;
    RecordingRig r;
    auto& left = r.rig.editor->container.leftSidePanel;
    ASSERT_EQ (r.rig.processor.sequenceStore.getSteps (0).size(), 0u);
    const auto atStart = r.shown();

    r.rig.dragUp (r.rig.editor->moduleView.frontPanel->vcfCutoffKnob, "vcfcutoff", 30.0f);
    pumpMessages (100);
    const auto dragged = r.shown();

    click (left.seq1RecButton);
    r.awaitBlocks();
    r.play (60);
    r.play (67);
    click (left.seq1RecButton);
    ASSERT_TRUE (pumpUntil ([&] { return r.shown().steps == 2 && r.shown().state == 1.0f; }));
    pumpMessages (100);
    const auto recorded = r.shown();
    ASSERT_EQ (recorded.mode, sequence1Mode);

    const struct
    {
        const char* step;
        RecordingRig::Shown expected;
        bool moreToUndo;
    } history[] = {
        { "UNDO 1: the recording", dragged, true },
        { "UNDO 2: the drag", atStart, false },
        { "REDO 1: the drag", dragged, true },
        { "REDO 2: the recording", recorded, true },
    };

    for (const auto& h : history)
    {
        juce::String (h.step).startsWith ("UNDO") ? r.rig.undo() : r.rig.redo();
        pumpMessages (100);
        EXPECT_EQ (r.shown(), h.expected) << h.step;
        EXPECT_EQ (r.rig.processor.undoManager.canUndo(), h.moreToUndo) << h.step;
    }
}
