// The MIDI-file export of a step sequence: the file's bytes and event times, and where
// and how the file is written.

#include "engine/SequenceMidiExport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    ArpStep note (int pitch, int velocity = 100) { return { pitch, velocity, 1, 0, ArpStep::note }; }
    const ArpStep rest { -1, -1, -1, -1, ArpStep::rest };
    const ArpStep tie { -2, -2, -2, -2, ArpStep::tie };

    std::vector<uint8_t> bytesOf (const std::vector<ArpStep>& steps, int startNote, int division, float swing)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (SequenceMidiExport::write (steps, startNote, division, swing, out));
        const auto* data = static_cast<const uint8_t*> (out.getData());
        return { data, data + out.getDataSize() };
    }

    struct Event
    {
        int tick, status, key, velocity;
        bool operator== (const Event&) const = default;
    };

    std::vector<Event> eventsOf (const std::vector<ArpStep>& steps, int startNote, int division, float swing)
    {
        const auto bytes = bytesOf (steps, startNote, division, swing);
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        juce::MidiFile file;
        EXPECT_TRUE (file.readFrom (in));
        EXPECT_EQ (file.getNumTracks(), 1);
        std::vector<Event> events;

        for (const auto* holder : *file.getTrack (0))
        {
            const auto& m = holder->message;
            if (! m.isMetaEvent())
                events.push_back ({ juce::roundToInt (m.getTimeStamp()), m.getRawData()[0], m.getRawData()[1], m.getRawData()[2] });
        }

        return events;
    }

    std::ostream& operator<< (std::ostream& os, const Event& e)
    {
        return os << "{" << e.tick << ", " << std::hex << e.status << std::dec << ", " << e.key << ", " << e.velocity << "}";
    }
}

TEST (SequenceExport, WritesAFormatOneFileByteForByte)
{
    const std::vector<uint8_t> expected {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 26,
        0x00, 0x90, 60, 100,   // note 60 at 0
        0x30, 64, 100,         // note 64 at 48 (running status)
        0x01, 0x80, 60, 100,   // 60 off at 49
        0x2f, 0x90, 67, 100,   // note 67 at 96
        0x01, 0x80, 64, 100,   // 64 off at 97
        0x30, 67, 100,         // 67 off at 145
        0x00, 0xff, 0x2f, 0x00 // end of track
    };
    EXPECT_EQ (bytesOf ({ note (0), note (4), note (7) }, 60, 6, 0.0f), expected);

    const std::vector<uint8_t> empty { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96,
                                       'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xff, 0x2f, 0x00 };
    EXPECT_EQ (bytesOf ({}, 60, 6, 0.0f), empty);
}

TEST (SequenceExport, EventTimes)
{
    struct Case
    {
        const char* name;
        std::vector<ArpStep> steps;
        int startNote, division;
        float swing;
        std::vector<Event> events;
    };

    const Case cases[] {
        { "swing 1", { note (0), note (4), note (7) }, 60, 6, 1.0f,
          { { 0, 0x90, 60, 100 }, { 72, 0x90, 64, 100 }, { 73, 0x80, 60, 100 }, { 96, 0x90, 67, 100 },
            { 97, 0x80, 64, 100 }, { 169, 0x80, 67, 100 } } },
        { "two ties", { note (0), tie, tie, note (2) }, 60, 9, 0.0f,
          { { 0, 0x90, 60, 100 }, { 72, 0x90, 62, 100 }, { 73, 0x80, 60, 100 }, { 97, 0x80, 62, 100 } } },
        { "rests at the end", { note (0), rest, rest }, 60, 6, 0.0f,
          { { 0, 0x90, 60, 100 }, { 48, 0x90, 0, 0 }, { 49, 0x80, 60, 100 }, { 96, 0x80, 0, 0 }, { 96, 0x90, 0, 0 },
            { 144, 0x80, 0, 0 } } },
        { "key wraps", { note (10, 200) }, 120, 6, 0.0f, { { 0, 0x90, 2, 127 }, { 49, 0x80, 2, 127 } } },
        { "negative start note", { note (0) }, -1, 6, 0.0f, { { 0, 0x90, 48, 100 }, { 49, 0x80, 48, 100 } } },
        { "1/48 rounds", { note (0), note (1) }, 60, 12, 0.0f,
          { { 0, 0x90, 60, 100 }, { 8, 0x90, 61, 100 }, { 9, 0x80, 60, 100 }, { 17, 0x80, 61, 100 } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (eventsOf (c.steps, c.startNote, c.division, c.swing), c.events) << c.name;
}

TEST (SequenceExport, WritesIntoAPrivateFolderAndReplacesTheLastExport)
{
    const auto folder = SequenceMidiExport::privateFolder();
    ASSERT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));

    struct stat info {};
    ASSERT_EQ (lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // Something of the name is replaced, a directory too.
    folder.getChildFile ("seq2.mid").createDirectory();
    const std::vector<ArpStep> steps { note (0), note (4) };
    const auto file = SequenceMidiExport::writeFile (1, steps, 60, 6, 0.0f);
    ASSERT_EQ (file, folder.getChildFile ("seq2.mid"));
    ASSERT_TRUE (file.existsAsFile());

    juce::MemoryBlock written;
    file.loadFileAsData (written);
    const auto expected = bytesOf (steps, 60, 6, 0.0f);
    EXPECT_EQ (std::vector<uint8_t> (static_cast<const uint8_t*> (written.getData()),
                                     static_cast<const uint8_t*> (written.getData()) + written.getSize()),
               expected);
    EXPECT_EQ (SequenceMidiExport::writeFile (0, {}, 60, 6, 0.0f).getFileName(), "seq1.mid");
}

TEST (SequenceExport, RefusesAFolderThatIsALinkOrOpenToOthers)
{
    const auto folder = SequenceMidiExport::privateFolder();
    ASSERT_TRUE (folder.deleteRecursively());

    // A link planted where the folder belongs: nothing is written through it.
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (SequenceMidiExport::writeFile (0, { note (0) }, 60, 6, 0.0f), juce::File());
    EXPECT_FALSE (elsewhere.getChildFile ("seq1.mid").exists());
    ASSERT_EQ (unlink (folder.getFullPathName().toRawUTF8()), 0);

    // Our own folder left open to others is closed again.
    ASSERT_EQ (mkdir (folder.getFullPathName().toRawUTF8(), 0777), 0);
    chmod (folder.getFullPathName().toRawUTF8(), 0777);
    EXPECT_TRUE (SequenceMidiExport::writeFile (0, { note (0) }, 60, 6, 0.0f).existsAsFile());
    struct stat info {};
    ASSERT_EQ (lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
}
