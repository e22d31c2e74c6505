/*
 * Tests GUIAttachment, which binds a ZDJuce_View control to a parameter, and
 * Zandrel::AsyncAudioParameterListener, which passes parameter changes to a callback on the
 * message thread. Each fixture test builds a processor from makeLayout and binds the control
 * through a CountingAttachment. That subclass counts parameterChanged calls, and FakeReadOut
 * records which parameter IDs were shown or cleared. Control input goes in through
 * sendActionMessage and automation through setValueNotifyingHost, often from another thread.
 * Nothing queued arrives until pumpMessages runs, which lets tests check coalescing, delivery
 * timing and that pending work dies with its owner.
 */
#include "GuiTestSupport.h"
#include "ParameterHostProcessor.h"
#include "gui/components/AsyncAudioParameterListener.h"
#include "gui/components/GUIAttachment.h"
#include "gui/components/ZDJuce_View.h"

#include <gtest/gtest.h>

#include <thread>

using vym::test::pumpMessages;

namespace
{
// Cutoff is linear over 0 to 10 with default 2, mode is an integer over 0 to 4 with default 1, and
// amount runs from 0 to 1 with default 0; the expected numbers in the tests derive from these
// ranges.
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("cutoff", 1), "Cutoff", juce::NormalisableRange<float> (0.0f, 10.0f), 2.0f));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID ("mode", 1), "Mode", 0, 4, 1));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("amount", 1), "Amount", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    return layout;
}

struct FakeReadOut : ParameterReadOut
{
    // IDs are appended in call order, so tests can compare exact sequences as well as counts.
    void showParameter (juce::RangedAudioParameter& p, ZDJuce_View&) override { shown.add (p.getParameterID()); }
    void clearMidiMapping (juce::RangedAudioParameter& p, ZDJuce_View&) override { cleared.add (p.getParameterID()); }

    juce::StringArray shown, cleared;
};

/** Counts host notifications of parameter changes. */
struct HostSpy : juce::AudioProcessorListener
{
    // Atomic because setValueNotifyingHost calls listeners on the calling thread, which in some
    // tests is a worker thread.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::atomic<int> changes { 0 };
};

struct CountingAttachment : GUIAttachment
{
    using GUIAttachment::GUIAttachment;
    void parameterChanged (float v) override
    {
        ++calls;
        // Once false it stays false, so a single call off the message thread fails the later
        // check.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        GUIAttachment::parameterChanged (v);
    }
    int calls = 0;
    bool onMessageThread = true;
};

struct AttachmentFixture : testing::Test
{
    AttachmentFixture() { processor.addListener (&host); }
    ~AttachmentFixture() override { processor.removeListener (&host); }

    // Dereferenced without a check, so only IDs from makeLayout may be passed.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.state.getParameter (id); }

    std::unique_ptr<CountingAttachment> bind (const char* id, ZDJuce_View& control)
    {
        return std::make_unique<CountingAttachment> (parameter (id), control, &undo, &readOut);
    }

    vym::test::ParameterHostProcessor processor { makeLayout() };
    juce::UndoManager undo;
    FakeReadOut readOut;
    HostSpy host;
    ZDJuce_View control;
};
} // namespace

TEST_F (AttachmentFixture, ConstructionCopiesRangeDefaultAndValueAndTellsTheHostNothing)
{
    // The value is set and the host counter reset before binding, so any notification counted
    // afterwards would have come from the binding itself.
    parameter ("cutoff").setValueNotifyingHost (0.7f);
    pumpMessages();
    host.changes = 0;

    const auto attachment = bind ("cutoff", control);
    pumpMessages();

    EXPECT_FLOAT_EQ (control.minValue, 0.0f);
    EXPECT_FLOAT_EQ (control.maxValue, 10.0f);
    EXPECT_FLOAT_EQ (control.defaultValue, 2.0f);
    // Normalised 0.7 on the 0 to 10 range is 7.0.
    EXPECT_FLOAT_EQ (control.value, 7.0f);
    EXPECT_NE (control.attachment, nullptr);
    EXPECT_EQ (control.undoManager, &undo);
    EXPECT_EQ (host.changes, 0);
    EXPECT_TRUE (readOut.shown.isEmpty());
}

TEST_F (AttachmentFixture, ControlMessagesSetTheParameterAtDelivery)
{
    const auto attachment = bind ("cutoff", control);

    control.setValue (3.0f);
    control.sendActionMessage ({});
    control.setValue (6.0f); // read when the message arrives, not when it was sent
    pumpMessages();
    EXPECT_FLOAT_EQ (parameter ("cutoff").convertFrom0to1 (parameter ("cutoff").getValue()), 6.0f);
    EXPECT_EQ (attachment->calls, 1);
    EXPECT_EQ (host.changes, 1);

    // The same value again: no parameter change, no echo, but the read-out still shows it.
    control.sendActionMessage ({});
    pumpMessages();
    EXPECT_EQ (attachment->calls, 1);
    EXPECT_EQ (host.changes, 1);
    // Three entries from two messages: the test expects the first message and its parameter echo
    // to each show the read-out, and the repeated value to show it once more.
    EXPECT_EQ (readOut.shown, juce::StringArray ({ "cutoff", "cutoff", "cutoff" }));
}

TEST_F (AttachmentFixture, OnlyTheExactClearMessageForgetsTheController)
{
    const auto attachment = bind ("cutoff", control);

    // Only the last string matches exactly; the values never change, so no echo adds to the six
    // shows.
    for (const auto* message : { "clearcc", "ClearCC", "clearCC,", "", "0.5,-1", "clearCC" })
        control.sendActionMessage (message);
    pumpMessages();

    EXPECT_EQ (readOut.cleared, juce::StringArray ({ "cutoff" }));
    EXPECT_EQ (readOut.shown.size(), 6);

    // Without a read-out display nothing is shown or cleared, and nothing breaks.
    ZDJuce_View other;
    // Both the undo manager and the read-out are null here.
    GUIAttachment quiet (parameter ("amount"), other, nullptr, nullptr);
    other.sendActionMessage ("clearCC");
    pumpMessages();
    // Still the single clear from the first control.
    EXPECT_EQ (readOut.cleared.size(), 1);
}

TEST_F (AttachmentFixture, AutomationFromAnotherThreadArrivesOnTheMessageThreadWithTheLatestValue)
{
    const auto attachment = bind ("cutoff", control);
    auto& cutoff = parameter ("cutoff");

    std::thread automation ([&cutoff] {
        // The last step is 50 / 50 * 0.9 = 0.9 normalised, which is 9.0 on the cutoff range.
        for (int step = 1; step <= 50; ++step)
            cutoff.setValueNotifyingHost (static_cast<float> (step) / 50.0f * 0.9f);
    });
    automation.join();

    // The worker thread has finished, but the control keeps its default until messages are pumped.
    EXPECT_FLOAT_EQ (control.value, 2.0f); // nothing moved off the message thread
    ASSERT_TRUE (vym::test::pumpUntil ([&] { return attachment->calls > 0; }));
    pumpMessages();

    EXPECT_TRUE (attachment->onMessageThread);
    // Fewer than fifty deliveries shows that the queued changes were merged, and the read-out is
    // expected once per delivery.
    EXPECT_LT (attachment->calls, 50);
    EXPECT_NEAR (control.value, 9.0f, 1e-5f);
    EXPECT_EQ (readOut.shown.size(), attachment->calls);
}

TEST_F (AttachmentFixture, APendingUpdateDiesWithItsAttachment)
{
    auto attachment = bind ("cutoff", control);
    auto& cutoff = parameter ("cutoff");

    // The change is queued from another thread, then the attachment is destroyed before any
    // message is pumped.
    std::thread ([&cutoff] { cutoff.setValueNotifyingHost (0.9f); }).join();
    attachment.reset();
    pumpMessages();

    EXPECT_FLOAT_EQ (control.value, 2.0f);
    EXPECT_EQ (control.attachment, nullptr);
    EXPECT_TRUE (readOut.shown.isEmpty());
}

TEST_F (AttachmentFixture, IntegerAndSkewedControls)
{
    // Set before binding so the control is non-continuous when the integer parameter is attached.
    control.continuous = false;
    const auto modeAttachment = bind ("mode", control);
    EXPECT_FLOAT_EQ (control.value, 1.0f);
    EXPECT_FLOAT_EQ (control.maxValue, 4.0f);

    parameter ("mode").setValueNotifyingHost (parameter ("mode").convertTo0to1 (3.0f));
    EXPECT_FLOAT_EQ (control.value, 3.0f); // a change on the message thread arrives at once

    // A skewed control hands the cube of its position to the parameter, and reads it back.
    ZDJuce_View knob;
    knob.setSkew();
    const auto amountAttachment = bind ("amount", knob);
    knob.setValue (0.5f);
    knob.sendActionMessage ({});
    pumpMessages();
    // A position of 0.5 cubed gives 0.125.
    EXPECT_NEAR (parameter ("amount").getValue(), 0.125f, 1e-6f);
    EXPECT_NEAR (knob.position, 0.5f, 1e-6f);
    EXPECT_NEAR (knob.value, 0.5f, 1e-6f);
}

TEST (AsyncParameterListener, MergesChangesIntoOneCallOnTheMessageThread)
{
    vym::test::ParameterHostProcessor processor { makeLayout() };
    auto* cutoff = processor.state.getParameter ("cutoff");
    auto* mode = processor.state.getParameter ("mode");
    int calls = 0;
    bool onMessageThread = true;

    Zandrel::AsyncAudioParameterListener listener;
    listener.callback = [&] {
        ++calls;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    };
    cutoff->setValueNotifyingHost (0.5f);
    listener.attachToParameter (cutoff);
    // The value is available at once after attaching, as 0.5 normalised is 5.0, but attaching
    // alone triggers no callback.
    EXPECT_FLOAT_EQ (listener.getValue(), 5.0f);
    pumpMessages();
    EXPECT_EQ (calls, 0);

    // Three changes from one thread are expected to arrive as one callback, carrying the last
    // value: 0.3 gives 3.0.
    std::thread ([cutoff] {
        for (float v : { 0.1f, 0.2f, 0.3f })
            cutoff->setValueNotifyingHost (v);
    }).join();
    pumpMessages();
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (onMessageThread);
    EXPECT_FLOAT_EQ (listener.getValue(), 3.0f);

    // Moved to another parameter: the old one is no longer heard.
    listener.attachToParameter (mode);
    // Re-attaching reads the mode default of 1 at once; afterwards, normalised 1.0 on mode is 4.0.
    EXPECT_FLOAT_EQ (listener.getValue(), 1.0f);
    cutoff->setValueNotifyingHost (0.9f);
    pumpMessages();
    EXPECT_EQ (calls, 1);
    mode->setValueNotifyingHost (1.0f);
    pumpMessages();
    EXPECT_EQ (calls, 2);
    EXPECT_FLOAT_EQ (listener.getValue(), 4.0f);
}

TEST (AsyncParameterListener, APendingCallDiesWithTheListener)
{
    vym::test::ParameterHostProcessor processor { makeLayout() };
    auto* cutoff = processor.state.getParameter ("cutoff");
    int calls = 0;
    {
        Zandrel::AsyncAudioParameterListener listener;
        listener.callback = [&calls] { ++calls; };
        listener.attachToParameter (cutoff);
        // This change is still pending when the listener goes out of scope at the closing brace.
        cutoff->setValueNotifyingHost (0.4f);
    }
    pumpMessages();
    cutoff->setValueNotifyingHost (0.6f); // no listener left on the parameter
    pumpMessages();
    EXPECT_EQ (calls, 0);
}
