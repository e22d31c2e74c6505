/*
 * Tests ActionMessages' text formats: values printed with six significant digits, the
 * comma-separated layout of each message kind, reading the head of a message, exact matching of
 * the clear message, and parsing patch paths that contain commas. The table-driven cases stream
 * the input on failure, so the failing entry is named.
 */
#include "gui/components/ActionMessages.h"

#include <gtest/gtest.h>

TEST (ActionMessages, ValuesAreWrittenWithSixSignificantDigits)
{
    // Six significant digits: 1/3 gives "0.333333", 12345678 rounds into an exponent as
    // "1.23457e+07", and trailing zeros are dropped ("60", "0").
    const struct { float value; const char* text; } cases[] = {
        { 0.5f, "0.5" },         { 60.0f, "60" },       { 1.0f / 3.0f, "0.333333" }, { 0.00001f, "1e-05" },
        { 12345678.0f, "1.23457e+07" }, { -3.0f, "-3" }, { 0.1f, "0.1" },         { 1.5e-06f, "1.5e-06" },
        { 0.0f, "0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ActionMessages::formatValue (c.value), juce::String (c.text)) << c.text;
}

TEST (ActionMessages, FormatsOfEveryMessageKind)
{
    const juce::File patch ("/tmp/Patches/Brass Lead.xml");

    EXPECT_EQ (ActionMessages::valueMessage (0.5f, -1), "0.5,-1");
    EXPECT_EQ (ActionMessages::beginGestureMessage (-1), "bg,-1");
    EXPECT_EQ (ActionMessages::endGestureMessage (2), "eg,2");
    EXPECT_EQ (ActionMessages::choiceMessage (1.0f, 3), "cg,1,3");
    EXPECT_EQ (ActionMessages::midiDragMessage (1), "mididrag,1");
    EXPECT_EQ (ActionMessages::loadPatchMessage (patch), "lp,/tmp/Patches/Brass Lead.xml");
    EXPECT_EQ (ActionMessages::currentPatchDirectoryMessage (patch, 7),
               "currentPatchDirectoryUpdate,/tmp/Patches/Brass Lead.xml,7");
    // The index after the last comma can be read back as an integer: 3.
    EXPECT_EQ (ActionMessages::choiceMessage (1.0f, 3).getTrailingIntValue(), 3);
}

TEST (ActionMessages, HeadsAndTheExactClearMessage)
{
    EXPECT_EQ (ActionMessages::getHead ("lp,/a,b.xml"), "lp");
    // With no comma, the whole message is the head; an empty message gives an empty head.
    EXPECT_EQ (ActionMessages::getHead ("toggleFocus"), "toggleFocus");
    EXPECT_EQ (ActionMessages::getHead (""), "");

    EXPECT_TRUE (ActionMessages::isClearCC ("clearCC"));
    // Matching is exact and case-sensitive: a trailing space or an appended index does not match.
    for (const auto* other : { "clearcc", "ClearCC", "clearCC ", "clearCC,-1", "" })
        EXPECT_FALSE (ActionMessages::isClearCC (other)) << other;
}

TEST (ActionMessages, PatchPathsMayHoldCommas)
{
    // Everything after "lp," is the path, so its commas survive; "lp," alone gives an empty path.
    EXPECT_EQ (ActionMessages::getLoadPatchPath ("lp,/P/Bass, Deep/Sub, 2.xml"), "/P/Bass, Deep/Sub, 2.xml");
    EXPECT_EQ (ActionMessages::getLoadPatchPath ("lp,"), "");

    // The row comes only from a trailing integer after the last comma. When that part is missing,
    // empty or too large for an int, the row is -1 and the whole rest, trailing comma included,
    // stays as the path.
    const struct { const char* message; const char* path; int row; } cases[] = {
        { "currentPatchDirectoryUpdate,/P/Bass.xml,3", "/P/Bass.xml", 3 },
        { "currentPatchDirectoryUpdate,/P/Bass, Deep/Sub, 2.xml,12", "/P/Bass, Deep/Sub, 2.xml", 12 },
        { "currentPatchDirectoryUpdate,/P/Bass.xml,-1", "/P/Bass.xml", -1 },
        { "currentPatchDirectoryUpdate,/P/Sub, 2.xml", "/P/Sub, 2.xml", -1 },  // no row: all of it is the path
        { "currentPatchDirectoryUpdate,/P/Bass.xml,", "/P/Bass.xml,", -1 },
        { "currentPatchDirectoryUpdate,/P/Bass.xml,99999999999", "/P/Bass.xml,99999999999", -1 },
        { "currentPatchDirectoryUpdate,/P/Bass.xml", "/P/Bass.xml", -1 },
        { "currentPatchDirectoryUpdate", "", -1 },
    };

    for (const auto& c : cases)
    {
        const auto position = ActionMessages::parsePatchPosition (c.message);
        EXPECT_EQ (position.path, juce::String (c.path)) << c.message;
        EXPECT_EQ (position.row, c.row) << c.message;
    }
}
