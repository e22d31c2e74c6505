// The window settings "gui.xml" and the controller map "cc.xml": first start, hand-over from
// one instance to the next, and files that are broken or hold values the editor cannot show
// (the window settings are rebuilt, the map is left to its owner).

#include "core/DataFolders.h"
#include "core/GuiSettings.h"
#include "core/MidiCCMapFile.h"
#include "core/PatchFile.h"
#include "core/WyxAudioProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace
{

juce::File guiFile() { return juce::File (getGuiSettingsFile()); }
juce::File ccFile() { return juce::File (getMidiCCFile()); }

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

} // namespace
