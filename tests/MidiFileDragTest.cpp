// Dragging a step sequence out of the open editor into another application: the pointer presses
// a sequence's MIDI button, carries it onto a window that takes file drops the way a file
// manager or a sequencer does, and lets go there.

#include "ControlTestSupport.h"
#include "FrameworkDisplay.h"
#include "X11DropTarget.h"
#include "core/WyxAudioProcessor.h"
#include "engine/SequenceMidiExport.h"
#include "gui/editor/ExternalDropWatch.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace vym::test;

namespace
{
/** A processor whose editor opens on the normal view with the sequencer rows shown. */
struct SequencerViewProcessor : WyxAudioProcessor
{
    SequencerViewProcessor() : WyxAudioProcessor (false) { setDefaultView (parameters.state, false, true); }

    void set (const char* id, float plain)
    {
        auto* parameter = parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    float get (const char* id) { return parameters.getRawParameterValue (id)->load(); }

    void loadSequence (int index, std::initializer_list<int> pitches)
    {
        juce::XmlElement notes ("notes");
        for (auto pitch : pitches)
        {
            auto* step = notes.createNewChildElement ("note");
            step->setAttribute ("pitch", pitch);
            step->setAttribute ("velocity", 100);
            step->setAttribute ("channel", 1);
            step->setAttribute ("type", 0);
        }
        sequenceStore.loadSequences (index, notes);
    }
};

/** The temporary folder moved, for one test, to a place whose path needs escaping in a URI. */
struct AwkwardTemporaryFolder
{
    AwkwardTemporaryFolder()
        : previous (juce::File::getSpecialLocation (juce::File::tempDirectory)),
          folder (previous.getChildFile ("drop here 100%"))
    {
        folder.createDirectory();
        setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~AwkwardTemporaryFolder()
    {
        setenv ("TMPDIR", previous.getFullPathName().toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const juce::File previous, folder;
};

struct Note
{
    int tick, key;
    bool operator== (const Note&) const = default;
};

std::ostream& operator<< (std::ostream& os, const Note& n)
{
    return os << "{" << n.tick << ", " << n.key << "}";
}

std::vector<Note> noteOnsOf (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;

    if (! in.openedOk() || ! midi.readFrom (in) || midi.getNumTracks() != 1)
        return {};

    std::vector<Note> notes;
    for (const auto* holder : *midi.getTrack (0))
        if (holder->message.isNoteOn())
            notes.push_back ({ juce::roundToInt (holder->message.getTimeStamp()), holder->message.getNoteNumber() });
    return notes;
}

/** The open editor with a drop target beside it on the screen. */
struct DragRig
{
    DragRig()
    {
        processor.loadSequence (0, { 0, 4, 7 });
        processor.loadSequence (1, { 0, 12 });
        processor.sequenceStore.setStartNote (60);
        processor.set ("arpSyncRate", 6.0f);   // 1/8: 48 ticks a step
        processor.set ("arpSwing", 0.0f);
        processor.set ("arpState", 1.0f);
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (0);
        editor.setVisible (true);
        pumpMessages (100);
    }

    ~DragRig()
    {
        target.releaseButton();
        target.movePointer (1900, 1000);
    }

    /** Runs the message loop and handles the targets' events until done() or the time is up. */
    bool pumpUntil (const std::function<bool()>& done, int timeoutMilliseconds = 3000)
    {
        return vym::test::pumpUntil ([&]
        {
            target.processEvents();
            for (auto& other : others)
                other->processEvents();
            return done();
        }, timeoutMilliseconds);
    }

    /** Another program's window that takes drops, centred on the given point. */
    X11DropTarget& openTarget (juce::Point<int> centre)
    {
        return *others.emplace_back (std::make_unique<X11DropTarget> (centre.x - 150, centre.y - 100, 300, 200));
    }

    /** That program closes, its window with it. */
    void closeTarget (X11DropTarget& closing)
    {
        others.erase (std::remove_if (others.begin(), others.end(), [&] (auto& t) { return t.get() == &closing; }),
                      others.end());
    }

    void pumpFor (int milliseconds)
    {
        pumpUntil ([] { return false; }, milliseconds);
    }

    /** Puts the pointer on the middle of a component and presses it there; returns that point
        once the window has seen the press. */
    juce::Point<int> pressOn (juce::Component& component)
    {
        const auto at = component.getScreenBounds().getCentre();
        target.movePointer (at.x, at.y);
        pumpFor (50);
        target.pressButton();
        pumpUntil ([] { return juce::ModifierKeys::currentModifiers.isLeftButtonDown(); });
        return at;
    }

    /** Presses the button and carries the pointer to a point of the screen in steps. */
    void carry (juce::Component& button, juce::Point<int> to)
    {
        const auto from = pressOn (button);
        constexpr int steps = 12;

        for (int i = 1; i <= steps; ++i)
        {
            const auto at = from + (to - from) * i / steps;
            target.movePointer (at.x, at.y);
            pumpFor (20);
        }
    }

    /** Presses the button, carries the pointer onto a target in steps and lets go there once
        the target has accepted the position. */
    void dragOnto (juce::Component& button, X11DropTarget& onto, juce::Point<int> centre)
    {
        carry (button, centre);
        const auto positionsBefore = onto.positions;
        target.movePointer (centre.x + 2, centre.y);
        pumpUntil ([&] { return onto.positions > positionsBefore; });
        pumpFor (100);   // the source takes in the target's answer
        target.releaseButton();
    }

    void dragOntoTarget (juce::Component& button) { dragOnto (button, target, targetCentre); }

    /** Presses the button, carries the pointer to a point away from the target and lets go
        there; returns once the drag is over. */
    void dragAndLetGoAt (juce::Component& button, juce::Point<int> at)
    {
        carry (button, at);
        target.movePointer (at.x + 2, at.y);
        pumpFor (200);
        target.releaseButton();
        pumpFor (500);
    }

    /** The folders of exported files in the private export folder. */
    static int exportFolders()
    {
        return SequenceMidiExport::privateFolder().getNumberOfChildFiles (juce::File::findDirectories);
    }

    /** A short drag that stays on the button. */
    void dragWithinButton (juce::Component& button)
    {
        const auto from = pressOn (button);

        for (int i = 1; i <= 4; ++i)
        {
            target.movePointer (from.x + i, from.y + i);
            pumpFor (30);
        }

        target.releaseButton();
        pumpFor (200);
    }

    AwkwardTemporaryFolder temporaryFolder;
    SequencerViewProcessor processor;
    WyxAudioProcessorEditor editor { processor };
    const juce::Point<int> targetCentre { 1400, 300 };
    X11DropTarget target { targetCentre.x - 150, targetCentre.y - 100, 300, 200 };
    std::vector<std::unique_ptr<X11DropTarget>> others;
};

/** The name of the one file a target was handed; empty unless it was handed exactly one. */
juce::String fileNameDroppedOn (const X11DropTarget& target)
{
    const auto paths = localPathsOfUriList (target.droppedData);
    return paths.size() == 1 ? juce::File (juce::String::fromUTF8 (paths.front().c_str())).getFileName() : juce::String();
}
} // namespace

TEST (MidiFileDrag, ASequenceDraggedFromItsButtonArrivesInAnotherWindowAsAMidiFile)
{
    DragRig rig;
    ASSERT_TRUE (rig.target.isOpen()) << "no X display with the XTEST extension";
    auto& left = rig.editor.container.leftSidePanel;
    ASSERT_TRUE (left.seq1DragButton.isShowing());

    struct Case { ZDJuce_Button* button; const char* name; std::vector<Note> notes; };
    const Case cases[] = {
        { &left.seq1DragButton, "seq1.mid", { { 0, 60 }, { 48, 64 }, { 96, 67 } } },
        { &left.seq2DragButton, "seq2.mid", { { 0, 60 }, { 48, 72 } } },
    };

    juce::File previous;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig.processor.set ("arpState", 1.0f);
        const auto dropsBefore = rig.target.drops;
        rig.target.droppedData.clear();

        rig.dragOntoTarget (*c.button);
        ASSERT_TRUE (rig.pumpUntil ([&] { return ! rig.target.droppedData.empty(); }));
        EXPECT_EQ (rig.target.drops, dropsBefore + 1);
        EXPECT_TRUE (rig.target.offeredUriList);

        // One well-formed file URI, naming a readable standard MIDI file of the sequence.
        const auto paths = localPathsOfUriList (rig.target.droppedData);
        ASSERT_EQ (paths.size(), 1u) << rig.target.droppedData;
        const juce::File file (juce::String::fromUTF8 (paths.front().c_str()));
        EXPECT_EQ (file.getFileName(), c.name);
        EXPECT_TRUE (file.isAChildOf (rig.temporaryFolder.folder)) << file.getFullPathName();
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (noteOnsOf (file), c.notes);

        // Each drag's file is its own; the one before is gone.
        EXPECT_NE (file.getParentDirectory(), previous.getParentDirectory());
        EXPECT_FALSE (previous.getParentDirectory().exists()) << previous.getFullPathName();
        EXPECT_EQ (DragRig::exportFolders(), 1);
        previous = file;

        // A sequence dragged out plays in the host: the arpeggiator goes off once the drop is done.
        EXPECT_TRUE (rig.pumpUntil ([&] { return rig.processor.get ("arpState") == 0.0f; }));
        EXPECT_EQ (left.arpStateKnob.getParameterValue(), 0.0f);
        EXPECT_EQ (c.button->getParameterValue(), 0.0f);
    }
}

TEST (MidiFileDrag, ADragWhileTheTargetStillTakesInTheLastDropLeavesItsFileAlone)
{
    DragRig rig;
    ASSERT_TRUE (rig.target.isOpen()) << "no X display with the XTEST extension";
    auto& button = rig.editor.container.leftSidePanel.seq1DragButton;
    rig.target.setFinishesAtOnce (false);

    rig.dragOntoTarget (button);
    ASSERT_TRUE (rig.pumpUntil ([&] { return ! rig.target.droppedData.empty(); }));
    const auto paths = localPathsOfUriList (rig.target.droppedData);
    ASSERT_EQ (paths.size(), 1u) << rig.target.droppedData;
    const juce::File file (juce::String::fromUTF8 (paths.front().c_str()));
    const std::vector<Note> first { { 0, 60 }, { 48, 64 }, { 96, 67 } };
    ASSERT_EQ (noteOnsOf (file), first);

    // The sequence changes and its button is dragged again before the target has finished.
    rig.processor.loadSequence (0, { 0, 2 });
    rig.dragWithinButton (button);
    EXPECT_EQ (noteOnsOf (file), first);
    EXPECT_EQ (rig.target.drops, 1);

    // Once the target is done, the next drag carries the changed sequence in a file of its own.
    rig.target.finishDrop();
    EXPECT_TRUE (rig.pumpUntil ([&] { return rig.processor.get ("arpState") == 0.0f; }));
    rig.target.setFinishesAtOnce (true);
    rig.target.droppedData.clear();
    rig.dragOntoTarget (button);
    ASSERT_TRUE (rig.pumpUntil ([&] { return ! rig.target.droppedData.empty(); }));
    const auto nextPaths = localPathsOfUriList (rig.target.droppedData);
    ASSERT_EQ (nextPaths.size(), 1u) << rig.target.droppedData;
    const juce::File next (juce::String::fromUTF8 (nextPaths.front().c_str()));
    EXPECT_NE (next, file);
    EXPECT_EQ (noteOnsOf (next), (std::vector<Note> { { 0, 60 }, { 48, 62 } }));
    EXPECT_EQ (rig.target.drops, 2);
}

TEST (MidiFileDrag, ADragWhileTheTargetStillTakesInTheLastDropHandsOverNothingAndTheAnswerIsTheFirstDrops)
{
    DragRig rig;
    ASSERT_TRUE (rig.target.isOpen()) << "no X display with the XTEST extension";
    auto& left = rig.editor.container.leftSidePanel;
    const juce::Point<int> otherCentre { 1400, 700 };
    X11DropTarget other { otherCentre.x - 150, otherCentre.y - 100, 300, 200 };
    rig.target.setFinishesAtOnce (false);

    const auto pumpBoth = [&] (int milliseconds, const std::function<bool()>& done = [] { return false; })
    { return rig.pumpUntil ([&] { other.processEvents(); return done(); }, milliseconds); };

    for (const auto firstTakesIt : { false, true })
    {
        SCOPED_TRACE (firstTakesIt ? "the first target takes its drop" : "the first target refuses its drop");
        rig.processor.set ("arpState", 1.0f);
        rig.target.setTakesDrops (firstTakesIt);
        rig.target.droppedData.clear();
        const auto dropsBefore = rig.target.drops;

        rig.dragOntoTarget (left.seq1DragButton);
        ASSERT_TRUE (rig.pumpUntil ([&] { return ! rig.target.droppedData.empty(); }));
        EXPECT_EQ (rig.target.drops, dropsBefore + 1);
        pumpBoth (300);
        EXPECT_EQ (rig.processor.get ("arpState"), 1.0f) << "no answer yet";

        // MIDI 2 carried onto another window and let go there, while the first target works.
        rig.carry (left.seq2DragButton, otherCentre);
        rig.target.movePointer (otherCentre.x + 2, otherCentre.y);
        pumpBoth (300);
        rig.target.releaseButton();
        pumpBoth (500);
        EXPECT_EQ (other.drops, 0) << "handed over: " << other.droppedData;
        EXPECT_EQ (rig.target.drops, dropsBefore + 1);
        EXPECT_EQ (rig.processor.get ("arpState"), 1.0f);

        // The first drop's own answer decides.
        rig.target.finishDrop();
        pumpBoth (500, [&] { return rig.processor.get ("arpState") == 0.0f; });
        EXPECT_EQ (rig.processor.get ("arpState"), firstTakesIt ? 0.0f : 1.0f);
    }
}

TEST (MidiFileDrag, TheFirstDragAfterATargetWentAwayUnansweredHandsOverItsFile)
{
    DragRig rig;
    ASSERT_TRUE (rig.target.isOpen()) << "no X display with the XTEST extension";
    auto& left = rig.editor.container.leftSidePanel;
    const juce::Point<int> goneCentre { 1400, 700 };

    struct Case { const char* name; int idleAfterClosing; };
    const Case cases[] = {
        { "dragged again as soon as the target closed", 0 },
        { "dragged again a while after the target closed", 1500 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig.processor.set ("arpState", 1.0f);

        // A program that fetches the drop and closes before it answers.
        auto& gone = rig.openTarget (goneCentre);
        gone.setFinishesAtOnce (false);
        rig.dragOnto (left.seq1DragButton, gone, goneCentre);
        ASSERT_TRUE (rig.pumpUntil ([&] { return ! gone.droppedData.empty(); }));
        rig.closeTarget (gone);
        rig.pumpFor (c.idleAfterClosing);
        EXPECT_EQ (rig.processor.get ("arpState"), 1.0f) << "a drop never answered was not taken";

        // MIDI 2 is dragged onto a target that takes it: its own file arrives at the first try.
        const auto dropsBefore = rig.target.drops;
        rig.target.droppedData.clear();
        rig.dragOntoTarget (left.seq2DragButton);
        EXPECT_TRUE (rig.pumpUntil ([&] { return ! rig.target.droppedData.empty(); }, 5000)) << "nothing handed over";
        EXPECT_EQ (fileNameDroppedOn (rig.target), "seq2.mid");
        EXPECT_EQ (rig.target.drops, dropsBefore + 1);
        EXPECT_TRUE (rig.pumpUntil ([&] { return rig.processor.get ("arpState") == 0.0f; }, 5000));
    }
}

TEST (MidiFileDrag, TheFirstDragAfterALateAnswerHandsOverItsFile)
{
    DragRig rig;
    ASSERT_TRUE (rig.target.isOpen()) << "no X display with the XTEST extension";
    auto& left = rig.editor.container.leftSidePanel;
    const juce::Point<int> otherCentre { 1400, 700 };
    auto& other = rig.openTarget (otherCentre);
    rig.target.setFinishesAtOnce (false);

    struct Case { const char* name; bool answerWhileHeld; };
    const Case cases[] = {
        { "the drag tried meanwhile was let go before the answer", false },
        { "the answer came while the drag tried meanwhile was held", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig.processor.set ("arpState", 1.0f);
        rig.target.droppedData.clear();
        const auto otherDropsBefore = other.drops;
        rig.dragOntoTarget (left.seq1DragButton);
        ASSERT_TRUE (rig.pumpUntil ([&] { return ! rig.target.droppedData.empty(); }));

        // MIDI 2 carried onto the other window while the first target works; that hands over nothing.
        rig.carry (left.seq2DragButton, otherCentre);
        rig.target.movePointer (otherCentre.x + 2, otherCentre.y);
        rig.pumpFor (300);

        if (c.answerWhileHeld)
        {
            rig.target.finishDrop();
            ASSERT_TRUE (rig.pumpUntil ([&] { return rig.processor.get ("arpState") == 0.0f; }, 5000));
        }

        rig.target.releaseButton();
        rig.pumpFor (300);
        EXPECT_EQ (other.drops, otherDropsBefore) << "handed over: " << other.droppedData;

        if (! c.answerWhileHeld)
        {
            rig.target.finishDrop();
            ASSERT_TRUE (rig.pumpUntil ([&] { return rig.processor.get ("arpState") == 0.0f; }, 5000));
        }

        // The answer has come: the next drag hands over its file.
        rig.processor.set ("arpState", 1.0f);
        const auto dropsBefore = other.drops;
        other.droppedData.clear();
        rig.dragOnto (left.seq2DragButton, other, otherCentre);
        EXPECT_TRUE (rig.pumpUntil ([&] { return ! other.droppedData.empty(); }, 5000)) << "nothing handed over";
        EXPECT_EQ (fileNameDroppedOn (other), "seq2.mid");
        EXPECT_EQ (other.drops, dropsBefore + 1);
        EXPECT_TRUE (rig.pumpUntil ([&] { return rig.processor.get ("arpState") == 0.0f; }, 5000));
    }
}

TEST (MidiFileDrag, ADragAskedForAfterTheButtonWasLetGoStartsNothing)
{
    DragRig rig;
    ASSERT_TRUE (rig.target.isOpen()) << "no X display with the XTEST extension";
    rig.pressOn (rig.editor.container.leftSidePanel.seq1DragButton);
    ASSERT_TRUE (juce::ModifierKeys::currentModifiers.isLeftButtonDown());

    // The button was let go, but the window has not seen the release yet when the request comes.
    rig.target.releaseButton();
    rig.editor.actionListenerCallback ("mididrag,0");
    rig.pumpFor (300);

    EXPECT_EQ (DragRig::exportFolders(), 0);
    EXPECT_EQ (rig.processor.get ("arpState"), 1.0f);
}

TEST (MidiFileDrag, TheArpeggiatorSwitchedOffIsAStepOfItsOwnAndArpLockKeepsItOn)
{
    DragRig rig;
    ASSERT_TRUE (rig.target.isOpen()) << "no X display with the XTEST extension";
    auto& left = rig.editor.container.leftSidePanel;
    auto& undoButton = rig.editor.moduleView.undoButton;
    auto& redoButton = rig.editor.moduleView.redoButton;

    // A step made just before the drag: a knob turned.
    auto& knob = left.vibratoAmountKnob;
    const auto amountBefore = rig.processor.get ("vibratoAmount");
    const auto press = knob.getLocalBounds().getCentre().toFloat().translated (0.0f, 20.0f);
    dragVertically (knob, press, { -15.0f, -30.0f });
    ASSERT_TRUE (rig.pumpUntil ([&] { return rig.processor.get ("vibratoAmount") != amountBefore; }));
    const auto amountTurned = rig.processor.get ("vibratoAmount");

    // The drag switches the arpeggiator off; one UNDO switches it on again and keeps the turn.
    rig.dragOntoTarget (left.seq1DragButton);
    ASSERT_TRUE (rig.pumpUntil ([&] { return rig.processor.get ("arpState") == 0.0f; }));
    undoButton.clickCallback (1.0f);
    rig.pumpFor (100);
    EXPECT_EQ (rig.processor.get ("arpState"), 1.0f) << "UNDO brings the arpeggiator back";
    EXPECT_EQ (rig.processor.get ("vibratoAmount"), amountTurned) << "the turn before the drag is a step of its own";
    redoButton.clickCallback (1.0f);
    rig.pumpFor (100);
    EXPECT_EQ (rig.processor.get ("arpState"), 0.0f) << "REDO switches it off again";
    undoButton.clickCallback (1.0f);
    undoButton.clickCallback (1.0f);
    rig.pumpFor (100);
    EXPECT_EQ (rig.processor.get ("vibratoAmount"), amountBefore) << "the second UNDO takes back the turn";

    // With ARP LOCK on, the drag leaves the arpeggiator as it is.
    rig.processor.set ("arpState", 1.0f);
    left.arpLockButton.clickCallback (1.0f);
    rig.pumpFor (100);
    ASSERT_TRUE (left.arpStateKnob.locked);
    const auto dropsBefore = rig.target.drops;
    rig.dragOntoTarget (left.seq1DragButton);
    ASSERT_TRUE (rig.pumpUntil ([&] { return rig.target.drops > dropsBefore; }));
    rig.pumpFor (300);
    EXPECT_EQ (rig.processor.get ("arpState"), 1.0f) << "ARP LOCK keeps the arpeggiator on";
}

TEST (MidiFileDrag, OnlyADropATargetTookSwitchesTheArpeggiatorOff)
{
    DragRig rig;
    ASSERT_TRUE (rig.target.isOpen()) << "no X display with the XTEST extension";
    auto& button = rig.editor.container.leftSidePanel.seq1DragButton;
    const auto targetArea = juce::Rectangle<int> (300, 200).withCentre (rig.targetCentre);
    const auto ownPanel = rig.editor.getScreenBounds().getCentre();
    ASSERT_FALSE (targetArea.contains (ownPanel));

    struct Case { const char* name; juce::Point<int> at; bool targetRefuses; long targetVersion; };
    const Case cases[] = {
        { "let go over the instrument's own panel", ownPanel, false, 5 },
        { "let go over the bare desktop", { 1800, 900 }, false, 5 },
        { "dropped on a target that answers it did not take it", rig.targetCentre, true, 5 },
        // An answer of an older protocol defines no flags: the accept flag there says nothing,
        // and a second instrument's window answers without it.
        { "dropped on a target whose protocol cannot say, answering with the accept flag", rig.targetCentre, false, 3 },
        { "dropped on a target whose protocol cannot say, answering without flags", rig.targetCentre, true, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig.processor.set ("arpState", 1.0f);
        const auto dropsBefore = rig.target.drops;
        rig.target.setTakesDrops (! c.targetRefuses);
        rig.target.setProtocolVersion (c.targetVersion);

        if (c.at == rig.targetCentre)
        {
            rig.dragOntoTarget (button);
            ASSERT_TRUE (rig.pumpUntil ([&] { return rig.target.drops > dropsBefore; }));
            rig.pumpFor (500);
        }
        else
        {
            rig.dragAndLetGoAt (button, c.at);
            EXPECT_EQ (rig.target.drops, dropsBefore) << "no drop reached the target";
        }

        EXPECT_EQ (rig.processor.get ("arpState"), 1.0f);
        EXPECT_EQ (DragRig::exportFolders(), 1) << "the drag did start";
    }

    // The drags are over: a drop the target takes switches it off.
    rig.target.setTakesDrops (true);
    rig.target.setProtocolVersion (5);
    rig.dragOntoTarget (button);
    EXPECT_TRUE (rig.pumpUntil ([&] { return rig.processor.get ("arpState") == 0.0f; }));
}

TEST (MidiFileDrag, AnswersAreReadOnADisplayConnectionOpenedAgain)
{
    // A host closes the last instrument and opens another: the framework's display connection is
    // closed and a new one opened, often at the address of the one before. The watch is in place
    // on a connection once a drag has begun there.
    auto* display = reopenFrameworkDisplay();
    bool sameAddress = false;

    for (int i = 0; i < 5 && ! sameAddress; ++i)
    {
        {
            juce::Component window;
            window.setSize (10, 10);
            window.addToDesktop (0);
            const ExternalDropWatch watch (*window.getPeer());
        }

        const auto* next = reopenFrameworkDisplay();
        sameAddress = next == display;
        display = next;
    }

    if (! sameAddress)
        GTEST_SKIP() << "no new connection had the address of the one before";

    DragRig rig;
    ASSERT_TRUE (rig.target.isOpen()) << "no X display with the XTEST extension";
    rig.dragOntoTarget (rig.editor.container.leftSidePanel.seq1DragButton);
    ASSERT_TRUE (rig.pumpUntil ([&] { return rig.target.drops == 1; }));
    EXPECT_TRUE (rig.pumpUntil ([&] { return rig.processor.get ("arpState") == 0.0f; }))
        << "a drop the target took switches the arpeggiator off";
}

TEST (MidiFileDrag, ASequenceWithoutStepsOffersNothingToDrag)
{
    DragRig rig;
    ASSERT_TRUE (rig.target.isOpen()) << "no X display with the XTEST extension";
    rig.processor.loadSequence (0, {});
    ASSERT_TRUE (rig.processor.sequenceStore.getSteps (0).empty());
    rig.processor.set ("arpState", 1.0f);

    rig.dragOntoTarget (rig.editor.container.leftSidePanel.seq1DragButton);
    rig.pumpFor (500);

    EXPECT_EQ (rig.target.drops, 0);
    EXPECT_EQ (DragRig::exportFolders(), 0);
    EXPECT_EQ (rig.processor.get ("arpState"), 1.0f);
}

TEST (MidiFileDrag, EachInstrumentsDragFileIsItsOwnAndGoesWithIt)
{
    AwkwardTemporaryFolder temporaryFolder;
    auto first = std::make_unique<SequencerViewProcessor>();
    auto second = std::make_unique<SequencerViewProcessor>();

    for (auto* processor : { first.get(), second.get() })
        processor->loadSequence (0, { 0, 4, 7 });

    const auto a = first->exportArpSequenceAsMidi (0);
    const auto b = second->exportArpSequenceAsMidi (0);
    ASSERT_TRUE (a.existsAsFile());
    ASSERT_TRUE (b.existsAsFile());
    EXPECT_NE (a, b);

    first.reset();
    EXPECT_FALSE (a.getParentDirectory().exists()) << "the file goes when the instrument closes";
    EXPECT_TRUE (b.existsAsFile());
    second.reset();
    EXPECT_EQ (DragRig::exportFolders(), 0);
}
