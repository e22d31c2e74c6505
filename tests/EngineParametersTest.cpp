// The smoother, engine parameters, the cross-thread queues and the processing tree.

#include "core/LinearRampSmoother.h"
#include "core/SimpleParam.h"
#include "core/SlotFifo.h"
#include "engine/SimpleObject.h"

#include "ParameterHostProcessor.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
    /** A processor with a few host parameters for engine parameters to link to. */
    struct HostFixture : vym::test::ParameterHostProcessor
    {
        // Builds the two host parameters the tests link to by ID: "level", a float from 0 to 1
        // starting at 0, and "mode", an integer from 0 to 4 starting at 1.
        HostFixture()
            : ParameterHostProcessor ({ std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level",
                                                                                     juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f),
                                        std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "mode", 1 }, "Mode", 0, 4, 1) })
        {
        }
    };

    /** Runs a parameter the way the audio callback does: one application per "block". */
    struct QueueRecorder
    {
        // Records each value the parameter delivers to its "level" callback and counts each
        // request to be applied, standing in for the audio callback's queue.
        explicit QueueRecorder (SimpleParam& p) : param (p)
        {
            param.attach ([this] (float v) { delivered.push_back (v); }, "level");
            param.queueCallback = [this] { ++queued; };
        }

        // Applies one pending value per block while requests remain and stops early once none do.
        // A ramp goes on only if applying a value queues again: in the smoothed test one host
        // change queues once, yet 48 values arrive.
        void runBlocks (int blocks)
        {
            for (int i = 0; i < blocks && queued > 0; ++i)
            {
                --queued;
                param.applyPendingValue();
            }
        }

        // The callbacks installed on param capture this recorder, so the recorder must stay alive
        // for as long as param can still call them.
        SimpleParam& param;
        std::vector<float> delivered;
        int queued = 0;
    };
}

// With 0.001 the smoother takes 48 steps, so read i gives i/48 and a further read holds at 1. The
// second smoother is retargeted after 24 reads, at 0.5. A fresh 48-step ramp starts from that
// reached value, so its first read is 0.5 - 0.5/48, about 0.4896, and it lands on exactly 0 after
// 48 reads.
TEST (LinearRampSmoother, RampsOverStepsAndRestartsFromReachedValue)
{
    LinearRampSmoother s (0.0f, 0.001f);
    ASSERT_EQ (s.steps, 48);

    s.setTarget (1.0f);
    for (int i = 1; i <= 48; ++i)
        EXPECT_NEAR (s.getNextValue(), static_cast<float> (i) / 48.0f, 1.0e-5f) << "read " << i;
    EXPECT_EQ (s.getNextValue(), 1.0f);

    LinearRampSmoother t (0.0f, 0.001f);
    t.setTarget (1.0f);
    for (int i = 0; i < 24; ++i)
        t.getNextValue();
    t.setTarget (0.0f);
    EXPECT_NEAR (t.getNextValue(), 0.5f - 0.5f / 48.0f, 1.0e-5f);
    for (int i = 2; i <= 48; ++i)
        t.getNextValue();
    EXPECT_NEAR (t.getNextValue(), 0.0f, 0.0f);
}

// A time of 0 gives 0 steps, so a new target is reached on the next read. NaN and infinite targets
// leave the value at 0.75, and snapTo sets the value at once.
TEST (LinearRampSmoother, UnsmoothedJumpsAndNonFiniteTargetsAreRefused)
{
    LinearRampSmoother s (0.25f, 0.0f);
    EXPECT_EQ (s.steps, 0);
    s.setTarget (0.75f);
    EXPECT_EQ (s.getNextValue(), 0.75f);

    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        s.setTarget (bad);
        EXPECT_EQ (s.getNextValue(), 0.75f);
    }

    s.snapTo (0.1f);
    EXPECT_EQ (s.getNextValue(), 0.1f);
}

// The host moves "level" from 0 to 1 with smoothing on. The callback sees 1/48, 2/48 and so on up
// to 1 over 48 blocks, after which nothing is queued and the remaining 52 blocks do nothing.
TEST (SimpleParam, SmoothedHostChangeReachesCallbackOverFortyEightBlocks)
{
    HostFixture host;
    SimpleParam param ("Level", 0.0f, 0.0f, 1.0f, SimpleParam::continuous, true);
    QueueRecorder recorder (param);
    param.linkTo (*host.state.getParameter ("level"));

    host.state.getParameter ("level")->setValueNotifyingHost (1.0f);
    ASSERT_EQ (recorder.queued, 1);
    recorder.runBlocks (100);

    ASSERT_EQ (recorder.delivered.size(), 48u);
    for (size_t i = 0; i < recorder.delivered.size(); ++i)
        EXPECT_NEAR (recorder.delivered[i], static_cast<float> (i + 1) / 48.0f, 1.0e-5f);
    EXPECT_EQ (recorder.queued, 0);
    EXPECT_EQ (param.getValue(), 1.0f);

    param.unlink();
}

// An unsmoothed integer arrives as a single value, 3. A smoothed integer ramp from 440 to 450 must
// read exactly 450 on its 48th read. An unlinked integer set to 2.9999 truncates to 2 rather than
// rounding to 3.
TEST (SimpleParam, UnsmoothedIntegerAndNonFiniteChanges)
{
    HostFixture host;
    SimpleParam mode ("Mode", 1.0f, 0.0f, 4.0f, SimpleParam::integer, false);
    QueueRecorder recorder (mode);
    auto* hostMode = host.state.getParameter ("mode");
    mode.linkTo (*hostMode);

    hostMode->setValueNotifyingHost (hostMode->convertTo0to1 (3.0f));
    recorder.runBlocks (10);
    ASSERT_EQ (recorder.delivered, std::vector<float> { 3.0f });

    // Not a number from a host: ignored, nothing queued, the value stays.
    mode.parameterValueChanged (0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (recorder.queued, 0);
    EXPECT_EQ (mode.getValue(), 3.0f);

    // A smoothed integer ramp ends exactly on its value, not one below it.
    SimpleParam tune ("Tune", 440.0f, 430.0f, 450.0f, SimpleParam::integer, true);
    tune.setValue (450.0f);
    float last = 0.0f;
    for (int i = 0; i < 48; ++i)
        last = tune.getValue();
    EXPECT_EQ (last, 450.0f);

    SimpleParam unlinked ("Trunc", 0.0f, 0.0f, 4.0f, SimpleParam::integer, false);
    unlinked.setValue (2.9999f);
    EXPECT_EQ (unlinked.getValue(), 2.0f);
    mode.unlink();
}

// Values are clamped to the parameter's own 0 to 1 range before they reach the host parameter, so
// 5 becomes a normalised 1 and -3 a normalised 0, and the linked value reads the same back.
TEST (SimpleParam, SetValueClampsToOwnRangeThroughHostParameter)
{
    HostFixture host;
    SimpleParam level ("Level", 0.0f, 0.0f, 1.0f, SimpleParam::continuous, false);
    auto* hostLevel = host.state.getParameter ("level");
    level.linkTo (*hostLevel);

    level.setValue (5.0f);
    EXPECT_EQ (hostLevel->getValue(), 1.0f);
    EXPECT_EQ (level.getValue(), 1.0f);

    level.setValue (-3.0f);
    EXPECT_EQ (hostLevel->getValue(), 0.0f);
    level.unlink();
}

// The multi-parameter takes only the prototype's name: it starts at 0, not at the prototype's 0.7,
// and has no smoothing steps. Setting it sets itself and each added target to the same value.
TEST (SimpleParam, MultiParamDrivesItsTargets)
{
    SimpleParam prototype ("Cutoff", 0.7f, 0.0f, 1.0f, SimpleParam::continuous, true);
    SimpleMultiParam multi (prototype);
    EXPECT_EQ (multi.getName(), "Cutoff");
    EXPECT_EQ (multi.getValue(), 0.0f);
    EXPECT_EQ (multi.smoother.steps, 0);

    SimpleParam a ("A", 0.0f, 0.0f, 1.0f, SimpleParam::continuous, false);
    SimpleParam b ("B", 0.0f, 0.0f, 1.0f, SimpleParam::continuous, false);
    multi.addTarget (&a);
    multi.addTarget (&b);
    multi.setValue (0.2f);

    for (auto* p : { static_cast<SimpleParam*> (&multi), &a, &b })
        EXPECT_FLOAT_EQ (p->getValue(), 0.2f);
}

// The queue holds 4095 items, and a push to a full queue fails. One pop frees exactly one slot.
// Items come out in the order they were pushed, so the first pop gives 0.
TEST (SlotFifo, HoldsAtMost4095AndAcceptsAgainAfterAPop)
{
    auto fifo = std::make_unique<IndicatorFifo>();

    for (int i = 0; i < IndicatorFifo::capacity; ++i)
        ASSERT_TRUE (fifo->push (static_cast<uint8_t> (i & 0xff)));

    EXPECT_FALSE (fifo->push (7));
    EXPECT_EQ (fifo->getNumItems(), 4095);

    uint8_t value = 99;
    ASSERT_TRUE (fifo->pop (value));
    EXPECT_EQ (value, 0);
    EXPECT_TRUE (fifo->push (7));
    EXPECT_FALSE (fifo->push (8));
}

// Three writers push disjoint values, w * 20000 + i, and retry with a yield while the queue is
// full. The reader polls until all 60000 arrive. Each value seen exactly once shows that none was
// lost or duplicated.
TEST (SlotFifo, SeveralWritersLoseNothingWhileOneReaderDrains)
{
    auto fifo = std::make_unique<SlotFifo<uint32_t>>();
    constexpr uint32_t perWriter = 20000;
    std::atomic<bool> go { false };
    std::vector<std::thread> writers;

    for (uint32_t w = 0; w < 3; ++w)
        writers.emplace_back ([&, w] {
            // Each writer spins until go is set, so all three start pushing together while the
            // reader is already draining.
            while (! go) {}
            for (uint32_t i = 0; i < perWriter; ++i)
                while (! fifo->push (w * perWriter + i)) std::this_thread::yield();
        });

    std::vector<int> seen (3 * perWriter, 0);
    go = true;

    for (uint32_t received = 0; received < 3 * perWriter;)
    {
        uint32_t value = 0;
        if (fifo->pop (value))
        {
            ++seen[value];
            ++received;
        }
    }

    for (auto& t : writers)
        t.join();

    EXPECT_TRUE (std::all_of (seen.begin(), seen.end(), [] (int n) { return n == 1; }));
    EXPECT_EQ (fifo->getNumItems(), 0);
}

// Note on, note off and the sample rate pass from the root to its child. Note off resets the note
// to -1 and the velocity to 0 on every node.
TEST (SimpleObject, ForwardsNoteStateToChildrenAndRefusesDuplicates)
{
    SimpleObject root;
    auto* child = new SimpleObject();
    ASSERT_TRUE (root.addChild (child));
    EXPECT_FALSE (root.addChild (child)); // a second entry would be deleted twice
    EXPECT_EQ (child->parent, &root);

    root.noteOn (60, 100, 5);
    EXPECT_FALSE (child->isReleased());
    EXPECT_EQ (child->currentNote, 60);
    EXPECT_EQ (child->currentVelocity, 100);

    root.noteOff (60, 0);
    for (auto* node : { &root, child })
    {
        EXPECT_TRUE (node->isReleased());
        EXPECT_EQ (node->currentNote, -1);
        EXPECT_EQ (node->currentVelocity, 0);
    }

    root.setSampleRate (96000.0);
    EXPECT_EQ (child->sampleRate, 96000.0);

    EXPECT_FALSE (root.isValidChildIndex (-1));
    EXPECT_TRUE (root.isValidChildIndex (0));
    EXPECT_FALSE (root.isValidChildIndex (1));

    // Removal hands the child back to the test, which deletes it itself; a child still held would
    // be deleted along with the root.
    EXPECT_TRUE (root.removeChild (child));
    EXPECT_TRUE (root.children.empty());
    delete child;
}
