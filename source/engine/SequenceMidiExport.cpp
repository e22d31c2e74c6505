/*
 * Turns a list of arpeggiator steps into a one-track MIDI file and writes it into a folder made
 * for that export alone, inside a per-user folder in the temporary directory. buildTrack places
 * the events at tick times, write wraps them in a MidiFile, and writeFile chains privateFolder,
 * newExportFolder and write, deleting the new folder when any step fails. On POSIX systems the
 * per-user folder is accepted only as a real directory owned by the current user, and its mode is
 * forced to 0700.
 */
#include "SequenceMidiExport.h"

#include "engine/ZDJuce_Arpeggiator.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
 #include <unistd.h>

 #include <cstdlib>
#endif

namespace
{
    constexpr int midiChannel = 1;
    constexpr int keyMask = 0x7f;
    constexpr int maxVelocity = 127;
    constexpr int velocityMask = 0xff;
    constexpr int streamBufferSize = 16384;

    // A division whose factor is not positive counts as one quarter note; a factor of 0.5 gives
    // 0.5 x 96 = 48 ticks.
    float stepTicksFor (int division)
    {
        const float factor = ZDJuce_Arpeggiator::factorForDivision (division);
        return (factor > 0.0f ? factor : 1.0f) * static_cast<float> (SequenceMidiExport::ticksPerQuarter);
    }

    juce::String folderName()
    {
       #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        // The numeric user id keeps the folders of different users apart.
        return "vym-" + juce::String (static_cast<juce::int64> (getuid()));
       #else
        return juce::File::createLegalFileName ("vym-" + juce::SystemStats::getLogonName());
       #endif
    }

   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    /** True when path is a real directory (not a link) owned by this user and closed to others. */
    bool isPrivateDirectory (const juce::File& folder)
    {
        constexpr mode_t privateMode = 0700;
        struct stat info {};

        // lstat does not follow a link, so a link at this path fails the S_ISDIR test; a directory
        // owned by another uid is refused.
        if (lstat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != getuid())
            return false;

        // Any other permission bits are tightened to 0700; if chmod fails, the folder is not used.
        if ((info.st_mode & 0777) != privateMode && chmod (folder.getFullPathName().toRawUTF8(), privateMode) != 0)
            return false;

        return true;
    }
   #endif

    /** A new, empty folder inside the private folder, named as no other is; invalid on failure. */
    juce::File newExportFolder (const juce::File& parent)
    {
        if (parent == juce::File())
            return {};

       #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
        // Made and named in one step, closed to others.
        auto pattern = parent.getChildFile ("export-XXXXXX").getFullPathName().toStdString();
        // mkdtemp replaces the XXXXXX in place inside pattern's buffer, so pattern holds the
        // created folder's path afterwards.
        return mkdtemp (pattern.data()) != nullptr ? juce::File (juce::String (pattern)) : juce::File();
       #else
        const auto folder = parent.getNonexistentChildFile ("export-" + juce::Uuid().toString(), {}, false);
        return folder.createDirectory().wasOk() ? folder : juce::File();
       #endif
    }
} // namespace

juce::MidiMessageSequence SequenceMidiExport::buildTrack (const std::vector<ArpStep>& steps, int startNote, int division, float swing)
{
    const int base = startNote < 0 ? defaultStartNote : startNote;
    const float stepTicks = stepTicksFor (division);
    // Half a step times swing, truncated to whole ticks: a 96-tick step at swing 0.3 gives 14.4,
    // so 14.
    const auto swingTicks = static_cast<float> (static_cast<int> (stepTicks * 0.5f * swing));
    juce::MidiMessageSequence track;
    float t = 0.0f;

    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& step = steps[i];

        if (step.type == ArpStep::tie)
            continue;

        size_t next = i + 1;

        while (next < steps.size() && steps[next].type == ArpStep::tie)
            ++next;

        // The duration spans the step and the ties after it: a note followed by two ties at 96
        // ticks per step lasts 288 ticks.
        const float duration = stepTicks * static_cast<float> (next - i);
        // The note-off uses the swing of the next non-tie step, so a note at index 0 followed by
        // one at index 1 ends 14 ticks late in the example above.
        const auto swingAt = [swingTicks] (size_t index) { return index % 2 == 1 ? swingTicks : 0.0f; };

        if (step.type == ArpStep::note)
        {
            // The note ends where the next step begins. It is added before that step's note-on,
            // which the sequence then keeps after it at the same tick: a repeated key is released
            // before it sounds again.
            const int key = (base + step.pitch) & keyMask;
            // Only the low byte of the velocity is kept, then capped at 127.
            const auto velocity = static_cast<juce::uint8> (std::min (step.velocity & velocityMask, maxVelocity));
            track.addEvent (juce::MidiMessage::noteOn (midiChannel, key, velocity), t + swingAt (i));
            t += duration;
            track.addEvent (juce::MidiMessage::noteOff (midiChannel, key, velocity), t + swingAt (next));
        }
        else
        {
            // Rests take no swing offset.
            track.addEvent (juce::MidiMessage::noteOn (midiChannel, 0, static_cast<juce::uint8> (0)), t);
            t += duration;
            track.addEvent (juce::MidiMessage::noteOff (midiChannel, 0, static_cast<juce::uint8> (0)), t);
        }
    }

    return track;
}

bool SequenceMidiExport::write (const std::vector<ArpStep>& steps, int startNote, int division, float swing,
                                juce::OutputStream& out)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (buildTrack (steps, startNote, division, swing));
    // The second argument selects format 1.
    return file.writeTo (out, 1);
}

juce::File SequenceMidiExport::privateFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (folderName());

   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // A failed mkdir is accepted when the folder exists afterwards, as when another process made
    // it in between.
    if (! folder.exists() && mkdir (folder.getFullPathName().toRawUTF8(), 0700) != 0 && ! folder.exists())
        return {};

    return isPrivateDirectory (folder) ? folder : juce::File();
   #else
    return folder.createDirectory().wasOk() ? folder : juce::File();
   #endif
}

juce::File SequenceMidiExport::writeFile (int sequence, const std::vector<ArpStep>& steps, int startNote, int division,
                                          float swing)
{
    // No folder is created for an empty sequence.
    if (steps.empty())
        return {};

    const auto folder = newExportFolder (privateFolder());

    if (folder == juce::File())
        return {};

    // Sequence 0 is written as seq1.mid.
    const auto file = folder.getChildFile ("seq" + juce::String (sequence + 1) + ".mid");
    bool written = false;

    {
        // The stream lives in this block so it is closed before the folder can be deleted or the
        // file returned.
        juce::FileOutputStream out (file, streamBufferSize);
        written = out.openedOk() && write (steps, startNote, division, swing, out);
        out.flush();
        // The status is checked after flush, so a failure while writing the buffer also counts.
        written = written && ! out.getStatus().failed();
    }

    if (written)
        return file;

    folder.deleteRecursively();
    return {};
}
