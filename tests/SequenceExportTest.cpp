// The MIDI-file export of a step sequence: the file's bytes and event times, and where
// and how the file is written.

#include "engine/SequenceExportFile.h"
#include "engine/SequenceMidiExport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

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

    /** The channel events of the file's one track in the order they are written (a reader that
        sorts them would hide the order), at their tick times. */
    std::vector<Event> eventsOf (const std::vector<ArpStep>& steps, int startNote, int division, float swing)
    {
        const auto bytes = bytesOf (steps, startNote, division, swing);
        constexpr size_t trackData = 22;   // header chunk (14) and the track chunk's own header (8)
        std::vector<Event> events;
        size_t pos = trackData;
        int tick = 0, status = 0;

        const auto readVariableLength = [&]
        {
            int value = 0;
            for (int byte = 0x80; (byte & 0x80) != 0 && pos < bytes.size();)
            {
                byte = bytes[pos++];
                value = (value << 7) | (byte & 0x7f);
            }
            return value;
        };

        while (pos < bytes.size())
        {
            tick += readVariableLength();
            if ((bytes[pos] & 0x80) != 0)
                status = bytes[pos++];

            if (status == 0xff)
            {
                ++pos;
                pos += static_cast<size_t> (readVariableLength());
                continue;
            }

            if (pos + 2 > bytes.size())
            {
                ADD_FAILURE() << "event cut off at byte " << pos;
                break;
            }

            events.push_back ({ tick, status, bytes[pos], bytes[pos + 1] });
            pos += 2;
        }

        return events;
    }

    struct Note
    {
        int key, start, length;
        bool operator== (const Note&) const = default;
    };

    /** The notes a host hears, read in file order: a note-off (or note-on of velocity 0) ends the
        sounding note of its key; a note-on of a key that still sounds is an overlap and fails. */
    std::vector<Note> notesOf (const std::vector<Event>& events)
    {
        std::vector<Note> notes;
        std::map<int, size_t> sounding;

        for (const auto& e : events)
        {
            const bool on = (e.status & 0xf0) == 0x90 && e.velocity > 0;
            const bool off = (e.status & 0xf0) == 0x80 || ((e.status & 0xf0) == 0x90 && e.velocity == 0);

            if (on)
            {
                if (sounding.count (e.key) != 0)
                    ADD_FAILURE() << "note " << e.key << " starts again at tick " << e.tick << " while it sounds";

                sounding[e.key] = notes.size();
                notes.push_back ({ e.key, e.tick, -1 });
            }
            else if (off)
            {
                if (const auto found = sounding.find (e.key); found != sounding.end())
                {
                    auto& note = notes[found->second];
                    note.length = e.tick - note.start;
                    sounding.erase (found);
                }
            }
        }

        return notes;
    }

    std::ostream& operator<< (std::ostream& os, const Note& n)
    {
        return os << "{" << n.key << " at " << n.start << " for " << n.length << "}";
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
        'M', 'T', 'r', 'k', 0, 0, 0, 28,
        0x00, 0x90, 60, 100,   // note 60 at 0
        0x30, 0x80, 60, 100,   // 60 off at 48, before the next note-on
        0x00, 0x90, 64, 100,   // note 64 at 48
        0x30, 0x80, 64, 100,   // 64 off at 96
        0x00, 0x90, 67, 100,   // note 67 at 96
        0x30, 0x80, 67, 100,   // 67 off at 144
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
          { { 0, 0x90, 60, 100 }, { 72, 0x80, 60, 100 }, { 72, 0x90, 64, 100 }, { 96, 0x80, 64, 100 },
            { 96, 0x90, 67, 100 }, { 168, 0x80, 67, 100 } } },
        { "two ties", { note (0), tie, tie, note (2) }, 60, 9, 0.0f,
          { { 0, 0x90, 60, 100 }, { 72, 0x80, 60, 100 }, { 72, 0x90, 62, 100 }, { 96, 0x80, 62, 100 } } },
        { "rests at the end", { note (0), rest, rest }, 60, 6, 0.0f,
          { { 0, 0x90, 60, 100 }, { 48, 0x80, 60, 100 }, { 48, 0x90, 0, 0 }, { 96, 0x80, 0, 0 }, { 96, 0x90, 0, 0 },
            { 144, 0x80, 0, 0 } } },
        { "key wraps", { note (10, 200) }, 120, 6, 0.0f, { { 0, 0x90, 2, 127 }, { 48, 0x80, 2, 127 } } },
        { "negative start note", { note (0) }, -1, 6, 0.0f, { { 0, 0x90, 48, 100 }, { 48, 0x80, 48, 100 } } },
        { "1/48 rounds", { note (0), note (1) }, 60, 12, 0.0f,
          { { 0, 0x90, 60, 100 }, { 8, 0x80, 60, 100 }, { 8, 0x90, 61, 100 }, { 16, 0x80, 61, 100 } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (eventsOf (c.steps, c.startNote, c.division, c.swing), c.events) << c.name;
}

TEST (SequenceExport, RepeatedNotesRestsAndTiesReadBackAsNotesOfTheirSteps)
{
    // Every note lasts its steps exactly; with swing, a step ends where the next (delayed or
    // not) begins. A note-off after the next note-on of its key would leave that note a tick.
    struct Case
    {
        const char* name;
        std::vector<ArpStep> steps;
        float swing;
        std::vector<Note> notes;
    };

    const Case cases[] {
        { "C, C, rest, C", { note (0), note (0), rest, note (0) }, 0.0f,
          { { 60, 0, 48 }, { 60, 48, 48 }, { 60, 144, 48 } } },
        { "repeats, a rest and a tie", { note (0), note (0), rest, note (0), tie, note (0) }, 0.0f,
          { { 60, 0, 48 }, { 60, 48, 48 }, { 60, 144, 96 }, { 60, 240, 48 } } },
        { "the same with swing 1", { note (0), note (0), rest, note (0), tie, note (0) }, 1.0f,
          { { 60, 0, 72 }, { 60, 72, 24 }, { 60, 168, 96 }, { 60, 264, 24 } } },
        { "a tie that ends on an undelayed step", { note (0), tie, note (0) }, 1.0f,
          { { 60, 0, 96 }, { 60, 96, 72 } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (notesOf (eventsOf (c.steps, 60, 6, c.swing)), c.notes) << c.name;
}

TEST (SequenceExport, EachExportIsAFileOfItsOwnInAPrivateFolder)
{
    const auto folder = SequenceMidiExport::privateFolder();
    ASSERT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getParentDirectory(), juce::File::getSpecialLocation (juce::File::tempDirectory));

    struct stat info {};
    ASSERT_EQ (lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // The file holds the sequence, in a folder of its own inside the private folder.
    const std::vector<ArpStep> steps { note (0), note (4) };
    const auto file = SequenceMidiExport::writeFile (1, steps, 60, 6, 0.0f);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileName(), "seq2.mid");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory(), folder);

    juce::MemoryBlock written;
    file.loadFileAsData (written);
    const auto expected = bytesOf (steps, 60, 6, 0.0f);
    EXPECT_EQ (std::vector<uint8_t> (static_cast<const uint8_t*> (written.getData()),
                                     static_cast<const uint8_t*> (written.getData()) + written.getSize()),
               expected);

    // The next export of the same sequence does not touch it.
    const auto next = SequenceMidiExport::writeFile (1, { note (7) }, 60, 6, 0.0f);
    ASSERT_TRUE (next.existsAsFile());
    EXPECT_NE (next.getParentDirectory(), file.getParentDirectory());
    juce::MemoryBlock unchanged;
    file.loadFileAsData (unchanged);
    EXPECT_EQ (unchanged, written);

    // A sequence without steps gives no file, and leaves no folder behind.
    const auto foldersBefore = folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    EXPECT_EQ (SequenceMidiExport::writeFile (0, {}, 60, 6, 0.0f), juce::File());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), foldersBefore);
}

TEST (SequenceExport, AnInstrumentsExportReplacesItsLastAndGoesWithIt)
{
    const auto folder = SequenceMidiExport::privateFolder();
    const std::vector<ArpStep> steps { note (0), note (4) };
    auto first = std::make_unique<SequenceExportFile>();
    auto second = std::make_unique<SequenceExportFile>();

    // Two instruments exporting the same sequence: two files.
    const auto a = first->replace (0, steps, 60, 6, 0.0f);
    const auto b = second->replace (0, steps, 60, 6, 0.0f);
    ASSERT_TRUE (a.existsAsFile());
    ASSERT_TRUE (b.existsAsFile());
    EXPECT_NE (a, b);

    // The next export removes the one before, folder and all; a sequence without steps exports
    // nothing and leaves it.
    const auto c = first->replace (1, steps, 60, 6, 0.0f);
    ASSERT_TRUE (c.existsAsFile());
    EXPECT_FALSE (a.getParentDirectory().exists());
    EXPECT_EQ (first->replace (0, {}, 60, 6, 0.0f), juce::File());
    EXPECT_TRUE (c.existsAsFile());
    EXPECT_TRUE (b.existsAsFile());

    // The last goes with the instrument.
    first.reset();
    EXPECT_FALSE (c.getParentDirectory().exists());

    // The last goes with the instrument.
    second.reset();
    EXPECT_FALSE (b.getParentDirectory().exists());
    EXPECT_TRUE (folder.isDirectory());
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
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    ASSERT_EQ (unlink (folder.getFullPathName().toRawUTF8()), 0);

    // Our own folder left open to others is closed again.
    ASSERT_EQ (mkdir (folder.getFullPathName().toRawUTF8(), 0777), 0);
    chmod (folder.getFullPathName().toRawUTF8(), 0777);
    EXPECT_TRUE (SequenceMidiExport::writeFile (0, { note (0) }, 60, 6, 0.0f).existsAsFile());
    struct stat info {};
    ASSERT_EQ (lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
}
