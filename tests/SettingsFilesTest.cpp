// The window settings "gui.xml" and the controller map "cc.xml": first start, hand-over from
// one instance to the next, and files that are broken or hold values the editor cannot show
// (the window settings are rebuilt, the map is left to its owner).

#include "PersistenceTestSupport.h"

#include "core/DataFolders.h"
#include "core/GuiSettings.h"
#include "core/MidiCCMapFile.h"
#include "core/PatchFile.h"
#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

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
            EXPECT_TRUE (value.isInt()) << GuiSettings::WindowSettings::names()[i];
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

    EXPECT_NE (juce::parseXML (guiFile()), nullptr) << "rebuilt as a regular file";
    struct stat info {};
    EXPECT_TRUE (::stat (ccFile().getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode)) << "the map's pipe is left";
    ccFile().deleteFile();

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

TEST_F (SettingsFilesTest, EveryFileIsWrittenWhereItsLinkPointsWithItsPermissionsAndUnderAnyNameTheSystemTakes)
{
    WyxAudioProcessor processor { false };
    juce::XmlElement map (MidiCCMapFile::rootTag);
    MidiCCMapFile::fillDefaults (map);
    juce::XmlElement window ("GuiSettings");
    GuiSettings::fillDefaults (window);

    const struct
    {
        const char* what;
        std::function<bool (const juce::File&)> write;
        juce::String rootTag;
    } writers[] = {
        { "a patch", [&] (const juce::File& f) { return processor.savePatchFile (f); }, "patch" },
        { "the controller map", [&] (const juce::File& f) { return MidiCCMapFile::write (map, f); }, "MidiCCMappings" },
        { "the window settings", [&] (const juce::File& f) { return GuiSettings::write (window, f); }, "GuiSettings" },
    };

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

} // namespace
