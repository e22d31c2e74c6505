#include "GuiTestSupport.h"
#include "ParameterHostProcessor.h"
#include "core/ParameterIDs.h"
#include "core/WyxAudioProcessor.h"
#include "gui/components/GUIAttachment.h"
#include "gui/components/ZDJuce_TextDisplay.h"

#include <gtest/gtest.h>

using vym::test::pumpMessages;
using vym::test::pumpUntil;

namespace
{
const juce::String longName = "Filter Envelope Amount Under Keyboard Control"; // 45 characters

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("cutoff", 1), "Cutoff", juce::NormalisableRange<float> (0.0f, 10.0f), 2.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("amount", 1), longName, juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    return layout;
}

struct TextDisplayFixture : testing::Test
{
    TextDisplayFixture()
    {
        display.setProcessor (&processor);
        display.setBounds (0, 0, 540, 68);
        display.showText ("Init Patch");
        a.learnable = b.learnable = true;
        processor.patchJustLoaded.store (false);
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *parameters.state.getParameter (id); }
    bool showsReadOut() const { return display.getNameLabel().isVisible() && ! display.getNormalLabel().isVisible(); }

    WyxAudioProcessor processor;
    vym::test::ParameterHostProcessor parameters { makeLayout() };
    ZDJuce_TextDisplay display;
    ZDJuce_View a, b, plain;
};
} // namespace

TEST_F (TextDisplayFixture, ShowsNameAndValueForTenSecondsThenThePlainText)
{
    display.showParameter (parameter ("cutoff"), plain);
    EXPECT_TRUE (showsReadOut());
    EXPECT_EQ (display.getNameLabel().getText(), "Cutoff: ");
    EXPECT_EQ (display.getValueLabel().getText(), "2.0000000");
    EXPECT_EQ (display.getTimerInterval(), 10000);

    // The name is cut to 40 characters (on a line that has room for them); the value label
    // starts where the name ends.
    display.setBounds (0, 0, 1400, 68);
    display.showParameter (parameter ("amount"), plain);
    EXPECT_EQ (display.getNameLabel().getText(), longName.substring (0, 40) + ": ");
    EXPECT_EQ (display.getValueLabel().getX(), display.getNameLabel().getRight());

    // A plain text shows at once; the running timer later only repeats it.
    display.showText ("Brass Lead");
    EXPECT_FALSE (showsReadOut());
    EXPECT_TRUE (display.isTimerRunning());
    display.timerCallback();
    EXPECT_EQ (display.getNormalLabel().getText(), "Brass Lead");
    EXPECT_FALSE (showsReadOut());
    EXPECT_FALSE (display.isTimerRunning());
}

// On the clock: a read-out stays 10 s; the hold after a patch load ends 4 s after the load,
// however long before it the first read-out comes.
TEST_F (TextDisplayFixture, ReadOutLastsTenSecondsAndThePatchHoldEndsFourSecondsAfterTheLoad)
{
    const auto patch = juce::File::createTempFile (".xml");
    ASSERT_TRUE (processor.savePatchFile (patch));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto seconds = [start] { return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0; };
    const auto pumpTo = [&] (double s) { while (seconds() < s) pumpMessages (10); };

    display.showParameter (parameter ("cutoff"), plain);
    ASSERT_TRUE (processor.loadPatchFile (patch));
    EXPECT_TRUE (display.isNoticePending());

    pumpTo (3.5);
    EXPECT_TRUE (display.isNoticePending());
    pumpTo (4.05);
    EXPECT_FALSE (display.isNoticePending());

    // The first touch after the hold shows its read-out at once.
    ZDJuce_TextDisplay touched;
    touched.setProcessor (&processor);
    touched.setBounds (0, 0, 540, 68);
    touched.showText ("Init Patch");
    touched.showParameter (parameter ("amount"), plain);
    EXPECT_TRUE (touched.getNameLabel().isVisible());
    EXPECT_FALSE (touched.getNormalLabel().isVisible());
    EXPECT_FALSE (touched.isNoticePending());

    // The framework's timer counts from its thread's last wake, which may be a little before the
    // read-out began: under load it ends up to a few hundred milliseconds early.
    pumpTo (9.0);
    EXPECT_TRUE (showsReadOut());
    EXPECT_TRUE (pumpUntil ([&] { return ! showsReadOut(); }, 4000));
    EXPECT_GE (seconds(), 9.7);
    EXPECT_EQ (display.getNormalLabel().getText(), "Init Patch");
    patch.deleteFile();
}

TEST_F (TextDisplayFixture, APatchLoadHoldsReadOutsBackUnlessLearning)
{
    const auto patch = juce::File::createTempFile (".xml");
    ASSERT_TRUE (processor.savePatchFile (patch));

    // A file that is no patch changes nothing and holds nothing back.
    EXPECT_FALSE (processor.loadPatchFile (patch.withFileExtension (".txt")));
    display.showParameter (parameter ("cutoff"), a);
    EXPECT_TRUE (showsReadOut());

    display.showText ("Init Patch");
    ASSERT_TRUE (processor.loadPatchFile (patch));
    for (int touch = 0; touch < 2; ++touch)
    {
        display.showParameter (parameter ("cutoff"), a);
        EXPECT_FALSE (showsReadOut()) << touch;
        EXPECT_TRUE (display.isNoticePending()) << touch;
        EXPECT_EQ (display.getNormalLabel().getText(), "Init Patch");
    }

    // In learn mode the hold is ignored.
    processor.setMidiLearnMode (true);
    display.showParameter (parameter ("cutoff"), a);
    EXPECT_TRUE (showsReadOut());
    processor.releaseLearnableControls();
    patch.deleteFile();
}

// The top panel's display at the smallest, the default and the largest window: the value shows
// whole; a name too long for the rest of the line is squeezed, then shortened with an ellipsis.
TEST_F (TextDisplayFixture, TheValueShowsWholeAndALongNameGivesWay)
{
    namespace ID = ParameterIDs;
    const std::pair<int, int> sizes[] = { { 309, 31 }, { 412, 42 }, { 618, 63 } };
    juce::Image sheet (juce::Image::RGB, 618, 3 * (31 + 42 + 63) + 20, true);
    juce::Graphics g (sheet);
    g.fillAll (ZDJuce_View::defaultBackgroundColour());
    int y = 0;

    for (const auto& id : { ID::V2MPressureTrim, ID::VCFRESVEL, ID::vcfresonance })
        for (const auto& [width, height] : sizes)
        {
            auto& shown = *processor.parameters.getParameter (id);
            SCOPED_TRACE ((id + " at " + juce::String (width)).toStdString());
            display.setBounds (0, 0, width, height);
            display.showParameter (shown, plain);
            ASSERT_TRUE (showsReadOut());

            const auto& value = display.getValueLabel();
            const auto& name = display.getNameLabel();
            EXPECT_EQ (value.getText(), shown.getCurrentValueAsText());
            EXPECT_GE (static_cast<float> (value.getWidth()), value.getFont().getStringWidthFloat (value.getText()));
            EXPECT_LE (value.getRight(), display.getWidth());
            EXPECT_LE (name.getRight(), value.getX());
            EXPECT_GE (name.getRight(), value.getX() - value.getFont().getStringWidth (" "));

            // The name's text (but its last space) fits its label when squeezed no further than the label allows.
            const auto text = name.getText();
            EXPECT_LE (name.getFont().getStringWidthFloat (text.trimEnd()) * name.getMinimumHorizontalScale(),
                       static_cast<float> (name.getWidth()) + 0.5f) << text;
            EXPECT_GE (name.getMinimumHorizontalScale(), 0.7f);
            const auto full = shown.getName (ZDJuce_TextDisplay::maxNameLength);
            const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6: "));
            EXPECT_TRUE (text == full + ": " || (text.endsWith (ellipsis) && full.startsWith (text.dropLastCharacters (3)))) << text;

            g.drawImageAt (display.createComponentSnapshot (display.getLocalBounds()), 0, y);
            y += height + 2;
        }

    EXPECT_TRUE (vym::test::writePng (sheet, "readout_long_names"));
}

TEST_F (TextDisplayFixture, LearnTargetFollowsTheLastLearnableControlShown)
{
    // Outside learn mode nothing is recorded.
    display.showParameter (parameter ("cutoff"), a);
    EXPECT_EQ (processor.getLearnTargetControl(), nullptr);

    processor.setMidiLearnMode (true);
    a.learnTarget = true; // a control marks itself when touched
    display.showParameter (parameter ("cutoff"), a);
    EXPECT_EQ (processor.getLearnTargetControl(), &a);
    EXPECT_EQ (processor.getLearnTargetParameter(), &parameter ("cutoff"));
    EXPECT_TRUE (a.learnTarget);

    b.learnTarget = true;
    display.showParameter (parameter ("amount"), b);
    EXPECT_FALSE (a.learnTarget);
    EXPECT_EQ (processor.getLearnTargetControl(), &b);
    EXPECT_EQ (processor.getLearnTargetParameter(), &parameter ("amount"));

    display.showParameter (parameter ("cutoff"), plain); // shown, but not learnable
    EXPECT_TRUE (showsReadOut());
    EXPECT_EQ (display.getNameLabel().getText(), "Cutoff: ");
    EXPECT_EQ (processor.getLearnTargetControl(), &b);
    EXPECT_TRUE (b.learnTarget);
    processor.releaseLearnableControls();
}

TEST_F (TextDisplayFixture, ClearMessageMakesTheControlTheTargetOfTheClearing)
{
    GUIAttachment attachment (parameter ("cutoff"), a, nullptr, &display);
    processor.setMidiLearnMode (true);
    a.midiLearnMode = true;
    a.ccNumber = 74;

    a.mouseDoubleClick (vym::test::makeMouseEvent (a, 2));
    pumpMessages();

    EXPECT_EQ (a.ccNumber, -1);
    EXPECT_EQ (processor.getLearnTargetControl(), &a);
    EXPECT_EQ (processor.getLearnTargetParameter(), &parameter ("cutoff"));
    processor.releaseLearnableControls();
}

TEST_F (TextDisplayFixture, TypedValuesSetTheShownParameterAndMoveItsControl)
{
    // Nothing shown yet: typing changes nothing.
    auto& label = display.getValueLabel();
    const auto type = [&label] (const juce::String& text) {
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        label.getCurrentTextEditor()->setText (text, false);
        label.hideEditor (false);
    };
    type ("7");
    EXPECT_FLOAT_EQ (parameter ("cutoff").getValue(), 0.2f);

    GUIAttachment attachment (parameter ("cutoff"), a, nullptr, &display);
    display.showParameter (parameter ("cutoff"), a);
    type ("4.5");
    EXPECT_FLOAT_EQ (parameter ("cutoff").convertFrom0to1 (parameter ("cutoff").getValue()), 4.5f);
    EXPECT_FLOAT_EQ (a.value, 4.5f);
    EXPECT_EQ (label.getText(), "4.5000000");

    type ("12"); // beyond the range: the parameter's own conversion clamps it
    EXPECT_FLOAT_EQ (a.value, 10.0f);
}

TEST_F (TextDisplayFixture, Snapshot)
{
    display.showParameter (parameter ("cutoff"), plain);
    const auto readOut = display.createComponentSnapshot (display.getLocalBounds());
    display.showText ("Brass Lead");
    const auto plainText = display.createComponentSnapshot (display.getLocalBounds());

    juce::Image sheet (juce::Image::RGB, 540, 146, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (ZDJuce_View::defaultBackgroundColour());
        g.drawImageAt (readOut, 0, 4);
        g.drawImageAt (plainText, 0, 76);
    }
    EXPECT_TRUE (vym::test::writePng (sheet, "readout_display"));

    // Dark glass with light text on it.
    EXPECT_LT (readOut.getPixelAt (270, 6).getBrightness(), 0.2f);
    int lit = 0;
    for (int y = 0; y < readOut.getHeight(); ++y)
        for (int x = 0; x < readOut.getWidth(); ++x)
            lit += readOut.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT (lit, 100);
}
