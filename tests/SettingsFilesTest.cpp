// The window settings "gui.xml" and the controller map "cc.xml": first start, hand-over from
// one instance to the next, and files that are broken or hold values the editor cannot show
// (the window settings are rebuilt, the map is left to its owner).

#include "PersistenceTestSupport.h"

#include "core/DataFolders.h"
#include "core/FileSaving.h"
#include "core/GuiSettings.h"
#include "core/MidiCCMapFile.h"
#include "core/PatchFile.h"
#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace
{

juce::File guiFile() { return juce::File (getGuiSettingsFile()); }
juce::File ccFile() { return juce::File (getMidiCCFile()); }

const char* pathOf (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }

/** What the system holds about what stands at a path, a link itself (not followed). */
struct stat linkStatus (const juce::File& file)
{
    struct stat info {};
    ::lstat (pathOf (file), &info);
    return info;
}

/** A file's or folder's permission bits while it lives, its own bits back afterwards. */
struct ScopedMode
{
    ScopedMode (const juce::File& f, mode_t mode) : file (f), before (linkStatus (f).st_mode & 07777) { ::chmod (pathOf (file), mode); }
    ~ScopedMode() { ::chmod (pathOf (file), before); }

    ScopedMode (const ScopedMode&) = delete;
    ScopedMode& operator= (const ScopedMode&) = delete;

    const juce::File file;
    const mode_t before;
};

/** Every name in a folder, hidden ones included, in sorted order and apart by "|". */
juce::String allNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (entry.getFileName());

    names.sort (false);
    return names.joinIntoString ("|");
}

class SettingsFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests write these files themselves: their folders exist even in a fresh home.
        removeFiles();
        guiFile().getParentDirectory().createDirectory();
        ccFile().getParentDirectory().createDirectory();
    }

    void TearDown() override { removeFiles(); }

    static void removeFiles()
    {
        guiFile().deleteFile();
        ccFile().deleteFile();
    }

    static GuiSettings::WindowSettings propertiesOf (WyxAudioProcessor& processor)
    {
        const auto properties = processor.parameters.state.getChildWithName ("PLUGINPROPERTIES");
        std::array<int, 6> values {};

        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto& value = properties[GuiSettings::WindowSettings::names()[i]];
            EXPECT_TRUE (value.isInt()) << GuiSettings::WindowSettings::names()[i].toString();
            values[i] = value;
        }

        return GuiSettings::WindowSettings::fromArray (values);
    }

    /** The settings a new instance takes from a "gui.xml" of the given text. */
    static GuiSettings::WindowSettings loadFrom (const juce::String& text)
    {
        guiFile().replaceWithText (text);
        WyxAudioProcessor processor { false };
        return propertiesOf (processor);
    }
};

TEST_F (SettingsFilesTest, FirstStartWritesBothFilesWithTheirDefaults)
{
    {
        WyxAudioProcessor processor { false };
        EXPECT_EQ (propertiesOf (processor), GuiSettings::WindowSettings {});
    }

    EXPECT_EQ (guiFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<GuiSettings>\r\n"
               "  <pluginWidth val=\"824\"/>\r\n  <pluginHeight val=\"676\"/>\r\n  <currentTab val=\"0\"/>\r\n"
               "  <flip val=\"0\"/>\r\n  <extend val=\"0\"/>\r\n  <arpExtend val=\"0\"/>\r\n</GuiSettings>\r\n");

    juce::StringArray lines;
    lines.addLines (ccFile().loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 93);
    EXPECT_EQ (lines[2], "<MidiCCMappings>");
    EXPECT_EQ (lines[3], "  <Mapping ParameterID=\"vco1frequency\" CCNumber=\"-1\"/>");
    EXPECT_EQ (lines[92], "</MidiCCMappings>");

    const auto& ids = MidiCCMapFile::midiCCParameterIDs();
    ASSERT_EQ (ids.size(), 89);

    for (int i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ (lines[3 + i], "  <Mapping ParameterID=\"" + ids[i] + "\" CCNumber=\"-1\"/>");

        if (i < 60)
        {
            EXPECT_EQ (ids[i], patchVoiceParameterIDs()[i]);
        }
    }

    EXPECT_EQ (ids[60], "controlMode");
    EXPECT_EQ (ids[88], "vymOnly");
}

TEST_F (SettingsFilesTest, WindowSettingsPassToTheNextInstance)
{
    {
        WyxAudioProcessor processor { false };
        auto properties = processor.parameters.state.getChildWithName ("PLUGINPROPERTIES");
        properties.setProperty ("pluginWidth", 1236, nullptr);
        properties.setProperty ("pluginHeight", 1014, nullptr);
        properties.setProperty ("currentTab", 1, nullptr);
        properties.setProperty ("flip", true, nullptr);
    }

    const auto saved = juce::parseXML (guiFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("flip")->getStringAttribute ("val"), "1");

    WyxAudioProcessor next { false };
    EXPECT_EQ (propertiesOf (next), (GuiSettings::WindowSettings { 1236, 1014, 1, 1, 0, 0 }));
}

TEST_F (SettingsFilesTest, ElementsAreFoundIgnoringCaseAndOtherElementsStay)
{
    guiFile().replaceWithText ("<GuiSettings><other val=\"7\"/><PluginWidth val=\"1000\"/><pluginHeight val=\"abc\"/>"
                               "<currentTab value=\"1\"/><flip/><extend val=\" 0\"/><arpExtend val=\"1\"/></GuiSettings>");
    {
        WyxAudioProcessor processor { false };
        // Letters read 0, which the editor's limits turn into the least height.
        EXPECT_EQ (propertiesOf (processor), (GuiSettings::WindowSettings { 1000, 507, 1, 0, 0, 1 }));
    }

    const auto saved = juce::parseXML (guiFile());
    ASSERT_NE (saved, nullptr);
    juce::StringArray names;

    for (auto* child : saved->getChildIterator())
        names.add (child->getTagName() + "=" + child->getStringAttribute (child->getAttributeName (0)));

    EXPECT_EQ (names, juce::StringArray ({ "other=7", "PluginWidth=1000", "pluginHeight=507", "currentTab=1",
                                           "flip=0", "extend=0", "arpExtend=1" }));
}

TEST_F (SettingsFilesTest, SizesAndFlagsAreClampedToWhatTheEditorShows)
{
    const struct
    {
        int width, height, flag, extend;
        GuiSettings::WindowSettings expected;
    } cases[] = {
        { 824, 676, 0, 0, { 824, 676, 0, 0, 0, 0 } },
        { 99999, 99999, 7, 0, { 1236, 1014, 1, 1, 0, 1 } },
        { 10, -50, -3, 0, { 618, 507, 1, 1, 0, 1 } },
        { 824, 676, 0, 1, { 1236, 676, 0, 0, 1, 0 } },
        { 5000, 600, 0, 1, { 2472, 600, 0, 0, 1, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::formatted ("<GuiSettings><pluginWidth val=\"%d\"/><pluginHeight val=\"%d\"/>"
                                                   "<currentTab val=\"%d\"/><flip val=\"%d\"/><extend val=\"%d\"/>"
                                                   "<arpExtend val=\"%d\"/></GuiSettings>",
                                                   c.width, c.height, c.flag, c.flag, c.extend, c.flag);
        EXPECT_EQ (loadFrom (text), c.expected) << text;
    }

    // A bad value set while the instance lives is clamped when it is written too.
    guiFile().deleteFile();
    {
        WyxAudioProcessor processor { false };
        processor.parameters.state.getChildWithName ("PLUGINPROPERTIES").setProperty ("pluginWidth", 99999, nullptr);
    }

    EXPECT_EQ (juce::parseXML (guiFile())->getChildByName ("pluginWidth")->getStringAttribute ("val"), "1236");
}

TEST_F (SettingsFilesTest, BrokenWindowSettingsAreRebuiltAndABrokenMapIsLeftAlone)
{
    const juce::String cases[] = { "", "not xml at all", "<Other val=\"1\"/>", "<GuiSettings><flip val=",
                                   juce::String::repeatedString ("<a>", 100000) };

    for (const auto& text : cases)
    {
        SCOPED_TRACE (text.substring (0, 40));
        guiFile().replaceWithText (text);
        ccFile().replaceWithText (text);
        {
            WyxAudioProcessor processor { false };
            EXPECT_EQ (propertiesOf (processor), GuiSettings::WindowSettings {});
        }

        const auto gui = juce::parseXML (guiFile());
        ASSERT_NE (gui, nullptr);
        EXPECT_TRUE (gui->hasTagName ("GuiSettings"));
        EXPECT_EQ (gui->getNumChildElements(), 6);

        // The map is the user's: an instance that changes no binding writes nothing.
        EXPECT_TRUE (ccFile().loadFileAsString() == text);
    }

    // Elements that are missing are made with their defaults.
    EXPECT_EQ (loadFrom ("<GuiSettings><pluginWidth val=\"900\"/></GuiSettings>"), (GuiSettings::WindowSettings { 900, 676, 0, 0, 0, 0 }));
    EXPECT_EQ (juce::parseXML (guiFile())->getNumChildElements(), 6);
}

TEST_F (SettingsFilesTest, TheNormalSizeIsKeptWithTheExtendedViewAndOldFilesRead)
{
    const auto normalSizeIn = [] (const juce::ValueTree& properties)
    {
        if (! properties.hasProperty ("normalWidth") || ! properties.hasProperty ("normalHeight"))
            return juce::String ("none");

        return properties["normalWidth"].toString() + "x" + properties["normalHeight"].toString();
    };

    const struct
    {
        const char* file;   // the elements after the six
        int extend;
        const char* taken;  // the normal size the instance takes
    } cases[] = {
        { "<normalWidth val=\"830\"/><normalHeight val=\"707\"/>", 1, "830x707" },
        { "<NormalWidth val=\"99999\"/><normalheight val=\"3\"/>", 1, "1236x507" },
        { "", 1, "none" },                                                  // a file from before
        { "<normalWidth val=\"830\"/>", 1, "none" },                        // half of it
        { "<normalWidth val=\"830\"/><normalHeight val=\"707\"/>", 0, "none" }, // the normal view
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file + juce::String (" extend ") + juce::String (c.extend));
        guiFile().replaceWithText (juce::String::formatted ("<GuiSettings><pluginWidth val=\"1660\"/><pluginHeight val=\"707\"/>"
                                                            "<currentTab val=\"0\"/><flip val=\"0\"/><extend val=\"%d\"/>"
                                                            "<arpExtend val=\"0\"/>", c.extend)
                                   + c.file + "</GuiSettings>");
        {
            WyxAudioProcessor processor { false };
            EXPECT_EQ (normalSizeIn (processor.parameters.state.getChildWithName ("PLUGINPROPERTIES")), c.taken);
        }

        // Written back as taken: both elements behind the six, or none.
        WyxAudioProcessor next { false };
        EXPECT_EQ (normalSizeIn (next.parameters.state.getChildWithName ("PLUGINPROPERTIES")), c.taken);
        const auto saved = juce::parseXML (guiFile());
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getNumChildElements(), juce::String (c.taken) == "none" ? 6 : 8);
    }
}

TEST_F (SettingsFilesTest, ControllerMapKeepsAReadableFileAndMakesMissingMappings)
{
    const auto text = juce::String ("<MidiCCMappings><Mapping ParameterID=\"vcfcutoff\" CCNumber=\"21\"/></MidiCCMappings>");
    ccFile().replaceWithText (text);
    {
        WyxAudioProcessor processor { false };
    }
    EXPECT_EQ (ccFile().loadFileAsString(), text);

    juce::XmlElement document ("MidiCCMappings");
    auto& created = MidiCCMapFile::findOrCreateMapping (document, "vcfcutoff");
    EXPECT_EQ (created.getStringAttribute ("CCNumber"), "-1");
    EXPECT_EQ (&MidiCCMapFile::findOrCreateMapping (document, "vcfcutoff"), &created);
    EXPECT_EQ (document.getNumChildElements(), 1);
}

TEST_F (SettingsFilesTest, NamedPipesAndOversizedFilesAreNotRead)
{
    // A reader that waited for a pipe's writer would never return from the constructor.
    for (const auto& file : { guiFile(), ccFile() })
        ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);

    {
        WyxAudioProcessor processor { false };
        EXPECT_EQ (propertiesOf (processor), GuiSettings::WindowSettings {});
    }

    // Neither pipe is replaced by a plain file: the window settings then live in memory.
    for (const auto& file : { guiFile(), ccFile() })
    {
        EXPECT_TRUE (S_ISFIFO (linkStatus (file).st_mode)) << file.getFileName() << "'s pipe is left";
        file.deleteFile();
    }


    // A file far beyond any settings file is not read: its values do not count.
    EXPECT_EQ (loadFrom ("<GuiSettings><pluginWidth val=\"900\"/>" + juce::String::repeatedString ("<o/>", 300000) + "</GuiSettings>"),
               GuiSettings::WindowSettings {});
}

TEST_F (SettingsFilesTest, ManyDuplicatesAreRemovedAndOtherElementsKeepTheirOrder)
{
    // Interleaved so that every setting's duplicates lie behind thousands of other elements.
    std::string text ("<GuiSettings>");

    for (int i = 0; i < 15000; ++i)
        text += "<o n=\"" + std::to_string (i) + "\"/><pluginWidth val=\"" + std::to_string (900 + i % 7) + "\"/><Flip val=\"1\"/>";

    text += "</GuiSettings>";
    guiFile().replaceWithText (juce::String (text));
    {
        WyxAudioProcessor processor { false };
        EXPECT_EQ (propertiesOf (processor).pluginWidth, 900);
    }

    const auto saved = juce::parseXML (guiFile());
    ASSERT_NE (saved, nullptr);
    ASSERT_EQ (saved->getNumChildElements(), 15000 + 6);
    EXPECT_EQ (saved->getChildElement (14999)->getStringAttribute ("n"), "14999");
    EXPECT_EQ (saved->getChildElement (15000)->getTagName(), "pluginWidth");
    EXPECT_EQ (saved->getChildElement (15003)->getTagName(), "Flip") << "the first element's tag as written";
    EXPECT_EQ (saved->getChildElement (15003)->getStringAttribute ("val"), "1");
}

/** The three writers of the instrument's files, each with the root tag of what it writes. */
struct FileWriters
{
    FileWriters()
    {
        MidiCCMapFile::fillDefaults (map);
        GuiSettings::fillDefaults (window);
    }

    struct Writer
    {
        const char* what;
        std::function<juce::Result (const juce::File&)> write;
        juce::String rootTag;
    };

    WyxAudioProcessor processor { false };
    juce::XmlElement map { MidiCCMapFile::rootTag };
    juce::XmlElement window { "GuiSettings" };
    const Writer all[3] = {
        { "a patch", [this] (const juce::File& f) { return processor.savePatchFile (f); }, "patch" },
        { "the controller map", [this] (const juce::File& f) { return MidiCCMapFile::write (map, f); }, "MidiCCMappings" },
        { "the window settings", [this] (const juce::File& f) { return GuiSettings::write (window, f); }, "GuiSettings" },
    };
};

TEST_F (SettingsFilesTest, EveryFileIsWrittenWhereItsLinkPointsWithItsPermissionsAndUnderAnyNameTheSystemTakes)
{
    const FileWriters files;
    const auto& writers = files.all;

    const auto rootTagOf = [] (const juce::File& file)
    {
        const auto parsed = juce::parseXML (file);
        return parsed != nullptr ? parsed->getTagName() : juce::String ("unreadable");
    };
    const bool root = ::geteuid() == 0;   // may give a file to another owner

    for (const auto& w : writers)
    {
        SCOPED_TRACE (w.what);
        const vym::test::ScratchFolder scratch;
        const auto real = scratch.file ("elsewhere/real.xml");
        ASSERT_TRUE (real.getParentDirectory().createDirectory());

        // A private file of another owner.
        const auto makeReal = [&]
        {
            ASSERT_TRUE (real.replaceWithText ("old"));
            ASSERT_EQ (::chmod (pathOf (real), 0600), 0);

            if (root)
            {
                ASSERT_EQ (::chown (pathOf (real), 4321, 4321), 0);
            }
        };

        // A link, and a link to that link, in another folder than the file.
        const auto linked = scratch.file ("Linked.xml");
        const auto chained = scratch.file ("Chained.xml");
        ASSERT_EQ (::symlink ("elsewhere/real.xml", pathOf (linked)), 0);
        ASSERT_EQ (::symlink (pathOf (linked), pathOf (chained)), 0);

        for (const auto& name : { real, linked, chained })
        {
            makeReal();
            ASSERT_TRUE (w.write (name)) << name.getFileName();
            EXPECT_EQ (S_ISLNK (linkStatus (name).st_mode), name != real) << name.getFileName() << " is no link any more";
            EXPECT_EQ (rootTagOf (real), w.rootTag) << name.getFileName();
            EXPECT_EQ (linkStatus (real).st_mode & 07777, 0600u) << name.getFileName();

            if (root)
            {
                EXPECT_EQ (linkStatus (real).st_uid, 4321u) << name.getFileName();
            }
        }

        // The longest name many file systems take: 255 bytes.
        const auto longest = juce::String::repeatedString ("n", 251) + ".xml";
        EXPECT_TRUE (w.write (scratch.file (longest)));
        EXPECT_EQ (rootTagOf (scratch.file (longest)), w.rootTag);

        // No temporary file is left beside the written ones.
        EXPECT_EQ (allNamesIn (scratch.folder), "Chained.xml|Linked.xml|elsewhere|" + longest);
        EXPECT_EQ (allNamesIn (real.getParentDirectory()), "real.xml");
    }
}

TEST_F (SettingsFilesTest, NothingIsWrittenIntoAReadOnlyDataFolderNorOverAReadOnlyWindowSettingsFile)
{
    const auto data = guiFile().getParentDirectory();
    ASSERT_EQ (data, ccFile().getParentDirectory());
    const auto changeTheWindow = [] (WyxAudioProcessor& processor)
    {
        processor.parameters.state.getChildWithName ("PLUGINPROPERTIES").setProperty ("pluginWidth", 1000, nullptr);
    };

    {
        // Start-up writes no defaults into it, and close no settings.
        const ScopedMode readOnly (data, 0555);
        {
            WyxAudioProcessor processor { false };
            EXPECT_EQ (propertiesOf (processor), GuiSettings::WindowSettings {});
            changeTheWindow (processor);
        }

        EXPECT_EQ (allNamesIn (data), "");
    }

    {
        // A data folder that is missing is not made inside a read-only folder.
        ASSERT_TRUE (data.deleteRecursively());
        const ScopedMode readOnly (data.getParentDirectory(), 0555);
        {
            WyxAudioProcessor processor { false };
            changeTheWindow (processor);
        }

        EXPECT_FALSE (data.exists());
    }

    ASSERT_TRUE (data.createDirectory());

    // A read-only file is read and left as it is, also one that holds no settings.
    for (const juce::String text : { "<GuiSettings><pluginWidth val=\"900\"/></GuiSettings>", "broken" })
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (guiFile().replaceWithText (text));
        const ScopedMode readOnly (guiFile(), 0444);
        {
            WyxAudioProcessor processor { false };
            EXPECT_EQ (propertiesOf (processor).pluginWidth, text == "broken" ? 824 : 900);
            changeTheWindow (processor);
        }

        EXPECT_EQ (guiFile().loadFileAsString(), text);
        EXPECT_EQ (linkStatus (guiFile()).st_mode & 07777, 0444u);
    }
}

/** What stands at a path, a link itself not followed: "link", "pipe", "device", "file", ... */
std::string kindAt (const juce::File& file)
{
    const auto mode = linkStatus (file).st_mode;

    if (S_ISLNK (mode)) return "link";
    if (S_ISFIFO (mode)) return "pipe";
    if (S_ISCHR (mode)) return "device";
    if (S_ISBLK (mode)) return "block device";
    if (S_ISSOCK (mode)) return "socket";
    if (S_ISREG (mode)) return "file";
    return "other";
}

/** A socket bound to path, left there when the process lets go of it; 0 when it stands. */
int makeSocket (const char* path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;

    if (std::strlen (path) >= sizeof (address.sun_path))
        return -1;

    std::strcpy (address.sun_path, path);
    const int descriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);

    if (descriptor < 0)
        return -1;

    const int bound = ::bind (descriptor, reinterpret_cast<const sockaddr*> (&address), sizeof (address));
    ::close (descriptor);
    return bound;
}

TEST_F (SettingsFilesTest, NoWriterReplacesAPipeADeviceOrASocketNorALinkOrAChainOfLinksToOne)
{
    const FileWriters files;

    // A copy of /dev/null needs the administrator to be made; a pipe or a socket anyone can
    // make. A block device may be refused even to the administrator (a container): then it
    // is not tried.
    const bool root = ::geteuid() == 0;
    const struct
    {
        const char* kind;
        std::function<int (const char*)> make;
        bool needsRoot, mayBeRefused;
    } targets[] = {
        { "pipe", [] (const char* path) { return ::mkfifo (path, 0666); }, false, false },
        { "device", [] (const char* path) { return ::mknod (path, S_IFCHR | 0666, ::makedev (1, 3)); }, true, false },
        { "socket", makeSocket, false, false },
        { "block device", [] (const char* path) { return ::mknod (path, S_IFBLK | 0600, ::makedev (7, 0)); }, true, true },
    };

    for (const auto& w : files.all)
    {
        for (const auto& t : targets)
        {
            if (t.needsRoot && ! root)
                continue;

            SCOPED_TRACE (std::string (w.what) + " over a " + t.kind);
            const vym::test::ScratchFolder scratch;
            const auto target = scratch.file ("elsewhere/target");
            ASSERT_TRUE (target.getParentDirectory().createDirectory());

            const auto made = t.make (pathOf (target));

            if (made != 0 && t.mayBeRefused)
                continue;

            ASSERT_EQ (made, 0);

            // A link, and a link to that link.
            const auto linked = scratch.file ("Linked.xml");
            const auto chained = scratch.file ("Chained.xml");
            ASSERT_EQ (::symlink (pathOf (target), pathOf (linked)), 0);
            ASSERT_EQ (::symlink ("Linked.xml", pathOf (chained)), 0);

            for (const auto& name : { target, linked, chained })
            {
                const auto written = w.write (name);
                EXPECT_TRUE (written.failed()) << name.getFileName();
                EXPECT_TRUE (written.getErrorMessage().contains ("Something else has that name.")) << written.getErrorMessage();
                EXPECT_EQ (kindAt (target), t.kind) << name.getFileName();
                EXPECT_EQ (kindAt (linked), "link") << name.getFileName();
                EXPECT_EQ (kindAt (chained), "link") << name.getFileName();
            }

            EXPECT_EQ (allNamesIn (scratch.folder), "Chained.xml|Linked.xml|elsewhere");
            EXPECT_EQ (allNamesIn (target.getParentDirectory()), "target");
        }
    }

    // The window settings linked to a pipe or a device: neither start-up nor the end, after a
    // change of the window, replaces it.
    for (const auto& t : targets)
    {
        if (std::string (t.kind) == "device" && ! root)
            continue;

        SCOPED_TRACE (std::string ("gui.xml linked to a ") + t.kind);
        const vym::test::ScratchFolder scratch;
        const auto target = scratch.file ("target");
        ASSERT_EQ (t.make (pathOf (target)), 0);
        guiFile().deleteFile();
        ASSERT_EQ (::symlink (pathOf (target), pathOf (guiFile())), 0);
        {
            WyxAudioProcessor instance { false };
            EXPECT_EQ (propertiesOf (instance), GuiSettings::WindowSettings {});
            EXPECT_EQ (kindAt (target), t.kind) << "at start-up";
            instance.parameters.state.getChildWithName ("PLUGINPROPERTIES").setProperty ("pluginWidth", 1000, nullptr);
        }

        EXPECT_EQ (kindAt (target), t.kind) << "at the end";
        EXPECT_EQ (kindAt (guiFile()), "link");
        EXPECT_EQ (allNamesIn (scratch.folder), "target");
        EXPECT_EQ (allNamesIn (guiFile().getParentDirectory()), "cc.xml|gui.xml") << "no temporary file is left";
    }
}

TEST_F (SettingsFilesTest, AFailureNamesThePlaceThatFailedAtTheEndOfALink)
{
    WyxAudioProcessor processor { false };
    const vym::test::ScratchFolder scratch;
    const auto readOnly = scratch.file ("locked");
    ASSERT_TRUE (readOnly.createDirectory());
    ASSERT_TRUE (readOnly.getChildFile ("real.xml").replaceWithText ("old"));
    const auto missing = scratch.file ("gone/deeper");

    const struct
    {
        const char* name;
        juce::File linkedTo;
        juce::String reason;
    } cases[] = {
        { "IntoReadOnly.xml", readOnly.getChildFile ("real.xml"), "The folder " + readOnly.getFullPathName() + " is read-only." },
        { "NewInReadOnly.xml", readOnly.getChildFile ("new.xml"), "The folder " + readOnly.getFullPathName() + " is read-only." },
        { "Dangling.xml", missing.getChildFile ("real.xml"), "The folder " + missing.getFullPathName() + " does not exist." },
    };

    const ScopedMode locked (readOnly, 0555);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto link = scratch.file (c.name);
        ASSERT_EQ (::symlink (pathOf (c.linkedTo), pathOf (link)), 0);
        const auto saved = processor.savePatchFile (link);
        ASSERT_TRUE (saved.failed());
        EXPECT_TRUE (saved.getErrorMessage().contains (c.linkedTo.getFullPathName())) << saved.getErrorMessage();
        EXPECT_TRUE (saved.getErrorMessage().contains (c.reason)) << saved.getErrorMessage();
        EXPECT_EQ (FileSaving::checkSavable (link).getErrorMessage(), c.name == std::string ("Dangling.xml") ? juce::String() : saved.getErrorMessage());
        EXPECT_EQ (FileSaving::checkReplaceable (link).getErrorMessage(), saved.getErrorMessage()) << "told before any write";
    }

    EXPECT_EQ (readOnly.getChildFile ("real.xml").loadFileAsString(), "old");
    EXPECT_FALSE (scratch.file ("gone").exists());
}

TEST_F (SettingsFilesTest, NoFolderIsMadeTwoLevelsDownInsideAReadOnlyFolder)
{
    // The user patch folder "Patches/User" under a read-only data root, and the settings
    // folder "VYM/Data" under a read-only vendor folder: neither level is made.
    const auto dataRoot = DataFolders::getUserDataRoot();
    ASSERT_TRUE (dataRoot.getChildFile ("Patches").deleteRecursively());
    ASSERT_TRUE (dataRoot.createDirectory());
    const auto settings = guiFile().getParentDirectory();
    const auto product = settings.getParentDirectory();
    ASSERT_TRUE (product.deleteRecursively());
    {
        const ScopedMode lockedData (dataRoot, 0555);
        const ScopedMode lockedSettings (product.getParentDirectory(), 0555);
        EXPECT_EQ (juce::File (getUserPatchesFolder()), dataRoot.getChildFile ("Patches/User"));
        {
            WyxAudioProcessor processor { false };
            processor.parameters.state.getChildWithName ("PLUGINPROPERTIES").setProperty ("pluginWidth", 1000, nullptr);
        }

        EXPECT_EQ (allNamesIn (dataRoot), "");
        EXPECT_FALSE (product.exists());

        const auto made = FileSaving::makeFolder (dataRoot.getChildFile ("a/b/c"));
        EXPECT_EQ (made.getErrorMessage(), "The folder " + dataRoot.getFullPathName() + " is read-only.");
        EXPECT_EQ (allNamesIn (dataRoot), "");
    }

    ASSERT_TRUE (settings.createDirectory());
    EXPECT_TRUE (juce::File (getUserPatchesFolder()).isDirectory());
}

//==============================================================================
// The calls of one save of each file, recorded by a library preloaded into a process of this
// test program (SaveCallTrace.c).

const char* const traceFolderVariable = "VYM_TRACE_FOLDER";

const char* const tracedNames[] = { "patch.xml", "cc.xml", "gui.xml" };

/** Run only by the test below, in a process of its own with the recording library: saves each
    file once over a private file in the folder it is given. */
TEST (SaveCallTraceChild, DISABLED_SavesEachFileOnce)
{
    const char* folderPath = std::getenv (traceFolderVariable);
    ASSERT_NE (folderPath, nullptr);
    const juce::File folder (folderPath);

    const FileWriters files;

    for (size_t i = 0; i < std::size (files.all); ++i)
        ASSERT_TRUE (files.all[i].write (folder.getChildFile (tracedNames[i])).wasOk()) << files.all[i].what;
}

/** Runs this program's test of the name in a process of its own with the variables added to
    its environment; its exit status. */
int runTestInOwnProcess (const std::string& test, const std::vector<std::string>& added)
{
    std::vector<std::string> variables (added);
    const auto isAdded = [&added] (const std::string& entry)
    {
        for (const auto& a : added)
            if (entry.compare (0, a.find ('=') + 1, a, 0, a.find ('=') + 1) == 0)
                return true;
        return false;
    };

    for (char** entry = environ; *entry != nullptr; ++entry)
        if (! isAdded (*entry))
            variables.emplace_back (*entry);

    std::vector<char*> environment, arguments;

    for (auto& v : variables)
        environment.push_back (v.data());

    environment.push_back (nullptr);
    std::string program ("/proc/self/exe"), filter ("--gtest_filter=" + test), disabled ("--gtest_also_run_disabled_tests");
    arguments = { program.data(), filter.data(), disabled.data(), nullptr };

    pid_t child = 0;

    if (::posix_spawn (&child, program.c_str(), nullptr, nullptr, arguments.data(), environment.data()) != 0)
        return -1;

    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

TEST_F (SettingsFilesTest, EverySaveSyncsItsDataBeforeTheRenameAndTheFolderAfterAndNeverWidensItsMode)
{
    const vym::test::ScratchFolder scratch;
    const auto trace = scratch.file ("trace.txt");
    const auto folder = scratch.file ("saved");
    ASSERT_TRUE (folder.createDirectory());

    // Private files: the new ones must be private from the moment they are made.
    for (const auto* name : tracedNames)
    {
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("old"));
        ASSERT_EQ (::chmod (pathOf (folder.getChildFile (name)), 0600), 0);
    }

    // The sanitizers' library need not be the first one loaded.
    std::string sanitizerOptions ("ASAN_OPTIONS=verify_asan_link_order=0");

    if (const auto* given = std::getenv ("ASAN_OPTIONS"))
        sanitizerOptions.append (":").append (given);

    ASSERT_EQ (runTestInOwnProcess ("SaveCallTraceChild.*",
                                    { "LD_PRELOAD=" VYM_SAVE_CALL_TRACE_LIBRARY, "VYM_CALL_TRACE=" + trace.getFullPathName().toStdString(),
                                      std::string (traceFolderVariable) + "=" + folder.getFullPathName().toStdString(), sanitizerOptions }),
              0);

    juce::StringArray lines;
    lines.addLines (trace.loadFileAsString());
    // What a descriptor names: the folder's path with no link in it.
    const juce::String realFolder (std::filesystem::canonical (folder.getFullPathName().toStdString()).string());
    const auto indexOf = [&] (const juce::String& line, int from = 0)
    {
        for (int i = from; i < lines.size(); ++i)
            if (lines[i] == line)
                return i;
        return -1;
    };

    for (const auto* name : tracedNames)
    {
        SCOPED_TRACE (name);
        const auto target = folder.getChildFile (name).getFullPathName();
        int renamed = -1;
        juce::String temporary;

        for (int i = 0; i < lines.size() && renamed < 0; ++i)
            if (lines[i].startsWith ("rename ") && lines[i].endsWith (" " + target))
                renamed = i, temporary = lines[i].fromFirstOccurrenceOf ("rename ", false, false).upToLastOccurrenceOf (" " + target, false, false);

        ASSERT_GE (renamed, 0) << lines.joinIntoString ("\n");
        EXPECT_EQ (juce::File (temporary).getParentDirectory().getFullPathName(), folder.getFullPathName());

        // Made with no permission the file it replaces denies.
        int created = -1;

        for (int i = 0; i < renamed; ++i)
            if (lines[i].startsWith ("create ") && lines[i].endsWith (" " + temporary))
                created = i;

        ASSERT_GE (created, 0) << lines.joinIntoString ("\n");
        const auto mode = std::stoul (lines[created].substring (7).upToFirstOccurrenceOf (" ", false, false).toStdString(), nullptr, 8);
        EXPECT_EQ (mode & ~0600ul, 0ul) << lines[created];

        // Its data on the disk before it takes the name, the folder's new entry after.
        const auto synced = indexOf ("fsync " + realFolder + "/" + juce::File (temporary).getFileName(), created);
        EXPECT_GE (synced, 0) << lines.joinIntoString ("\n");
        EXPECT_LT (synced, renamed) << lines.joinIntoString ("\n");
        EXPECT_GT (indexOf ("fsync " + realFolder, renamed), renamed) << lines.joinIntoString ("\n");
        EXPECT_EQ (linkStatus (folder.getChildFile (name)).st_mode & 07777, 0600u);
    }
}

} // namespace
