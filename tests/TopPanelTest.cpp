// The top panel's keyboard commands, reached through the command manager while a knob has the
// focus, and the info view: title, version, and the buttons that open the installed manual.

#include "AlertRecorder.h"
#include "PanelTestRig.h"
#include "gui/editor/ZDJuce_VYM_TopPanel.h"
#include "gui/editor/ZDJuce_WYX_InfoView.h"
#include "core/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vym::test;

namespace
{
/** A window holding the module view and the top panel, wired as the editor wires its commands. */
struct CommandWindow : juce::Component
{
    // Lays out the module view under the top panel and registers the panel's commands as the first
    // target. The key mappings are added as a key listener on the window, so an Alt key that a
    // focused child leaves unused still reaches the commands. The five buttons are then recorded.
    CommandWindow()
    {
        addAndMakeVisible (rig.module);
        addAndMakeVisible (top);
        setBounds (0, 0, 824, 676);
        top.setBounds (0, 0, 824, 60);
        rig.module.setBounds (170, 60, 652, 614);

        // Registering first gives the key mappings the default keypresses that the panel's command
        // info declares, so they must be in place before the mappings listen.
        commands.registerAllCommandsForTarget (&top);
        commands.setFirstCommandTarget (&top);
        addKeyListener (commands.getKeyMappings());

        record (rig.module.ccButton, "cc");
        record (rig.module.flipButton, "flip");
        record (rig.module.extendButton, "extend");
        record (top.nextButton, "next");
        record (top.prevButton, "prev");
    }

    // The mapping set belongs to `commands`, a member that is destroyed after this body, so the
    // listener is removed while its target still exists.
    ~CommandWindow() override { removeKeyListener (commands.getKeyMappings()); }

    // Replaces the button's click callback with one that logs "name=value", so a test sees which
    // button a key reached and with what value, not what the click would do.
    void record (ZDJuce_Button& button, const juce::String& name)
    {
        button.clickCallback = [this, name] (float v) { calls.add (name + "=" + juce::String (v)); };
    }

    // Sends Alt plus the key through the window's peer, as a keyboard event would arrive. The
    // window must already be on the desktop, or `getPeer()` has no peer to use. Returns whether
    // anything handled the key.
    bool type (juce::juce_wchar key)
    {
        return getPeer()->handleKeyPress (juce::KeyPress (key, juce::ModifierKeys::altModifier, 0));
    }

    ModuleRig rig;
    // Declared after `rig`, so it is built from the rig's processor state and module view only
    // once they exist. Moving it above `rig` would hand it unbuilt members.
    ZDJuce_VYM_TopPanel top { rig.processor.state, nullptr, &rig.module, false };
    juce::ApplicationCommandManager commands;
    juce::StringArray calls;
};
} // namespace

TEST (TopPanelCommands, AltKeysReachTheirButtonsWhileAKnobHasTheFocus)
{
    CommandWindow window;
    // Putting the window on the desktop gives it the peer that `type` sends keys through.
    window.addToDesktop (0);
    window.setVisible (true);
    auto* knob = window.rig.front().knobs.front();
    // Keys are then sent while a knob, not the panel, holds the focus, which is the case this test
    // covers.
    knob->setWantsKeyboardFocus (true);
    // A window just shown may take a while to be given the focus on a busy display.
    ASSERT_TRUE (pumpUntil ([knob]
    {
        if (! knob->hasKeyboardFocus (false))
            knob->grabKeyboardFocus();

        return knob->hasKeyboardFocus (false);
    }, 5000));

    // Each case sets the panel's extended and flipped flags before the key is sent. An empty
    // expectation means no button was clicked, while `type` must still report the key as handled.
    struct Case { juce::juce_wchar key; bool extended, flipped; const char* expected; };
    const Case cases[] = {
        { 'm', false, false, "cc=1" },
        { 'f', false, false, "flip=1" },
        { 'f', false, true, "flip=0" },
        { 'f', true, false, "" },           // no flip in the extended view
        { 'x', false, false, "extend=1" },
        { 'x', true, false, "extend=0" },
        { '.', false, false, "next=1" },
        { ',', false, false, "prev=1" },
    };

    for (const auto& c : cases)
    {
        window.calls.clear();
        window.top.extendFlag = c.extended;
        window.top.flipFlag = c.flipped;
        // The key is streamed into the failure message so that a failing row can be identified.
        EXPECT_TRUE (window.type (c.key)) << static_cast<char> (c.key);
        EXPECT_EQ (window.calls.joinIntoString (" "), juce::String (c.expected)) << static_cast<char> (c.key);
    }

    // The first case left the learn button on, because nothing resets it between cases. A second
    // 'm' therefore logs cc=0 and leaves the button's value at 0.
    window.calls.clear();
    window.type ('m');
    EXPECT_EQ (window.calls.joinIntoString (" "), "cc=0");   // learn toggles back off
    EXPECT_EQ (window.rig.module.ccButton.getParameterValue(), 0.0f);
    EXPECT_EQ (window.top.nextButton.getParameterValue(), 0.0f);   // momentary: no button stays lit
}

TEST (TopPanelCommands, CommandInfoHasTheAltShortcuts)
{
    ModuleRig rig;
    ZDJuce_VYM_TopPanel top (rig.processor.state, nullptr, &rig.module, false);
    // Command IDs 1 to 5 each carry a single default keypress: Alt with m, f, x, '.' and ','.
    const std::pair<int, juce::juce_wchar> keys[] = { { 1, 'm' }, { 2, 'f' }, { 3, 'x' }, { 4, '.' }, { 5, ',' } };

    for (auto [id, key] : keys)
    {
        juce::ApplicationCommandInfo info (id);
        top.getCommandInfo (id, info);
        ASSERT_EQ (info.defaultKeypresses.size(), 1) << id;
        EXPECT_EQ (info.defaultKeypresses[0], juce::KeyPress (key, juce::ModifierKeys::altModifier, 0)) << id;
    }

    // ID 6 is no command of the panel, so its info is left without a short name.
    juce::ApplicationCommandInfo unknown (6);
    top.getCommandInfo (6, unknown);
    EXPECT_TRUE (unknown.shortName.isEmpty());
}

TEST (TopPanel, TempoDisplayAndSettingsButtonOnlyInStandaloneMode)
{
    ModuleRig rig;

    // A fresh panel is built for each mode. Setting its bounds runs the layout whose left-to-right
    // order is checked: load, save, patch name, prev. The info button ends within the 824-pixel
    // width.
    for (auto standalone : { false, true })
    {
        ZDJuce_VYM_TopPanel top (rig.processor.state, nullptr, &rig.module, standalone);
        top.setBounds (0, 0, 824, 60);
        EXPECT_EQ (top.tempoDisplay.isVisible(), standalone);
        EXPECT_EQ (top.settingsButton.isVisible(), standalone);
        EXPECT_TRUE (top.infoButton.isVisible());
        EXPECT_FLOAT_EQ (top.loadLabel.getFont().getHeight(), 12.0f);
        EXPECT_LT (top.loadButton.getRight(), top.saveButton.getX());
        EXPECT_LT (top.saveButton.getRight(), top.patchNameDisplay.getX());
        EXPECT_LT (top.patchNameDisplay.getRight(), top.prevButton.getX());
        EXPECT_LE (top.infoButton.getRight(), 824);
    }
}

TEST (InfoView, TitleNamesTheWrapperAndDoneHides)
{
    // The title follows the wrapper's description, e.g. "VYM: VST3". The caption and logo are the
    // same for every wrapper.
    for (auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_VST,
                       juce::AudioProcessor::wrapperType_Standalone })
    {
        const auto name = juce::AudioProcessor::getWrapperTypeDescription (type);
        ZDJuce_WYX_InfoView info (name);
        EXPECT_EQ (info.getTitleText(), "VYM: " + juce::String (name));
        EXPECT_EQ (info.captionText, "Version: 1.0.0");
        ASSERT_NE (info.logoDrawable, nullptr);
    }

    ZDJuce_WYX_InfoView info ("VST3");
    info.setBounds (0, 0, 378, 270);
    info.setVisible (true);
    EXPECT_TRUE (writePng (info.createComponentSnapshot (info.getLocalBounds()), "InfoView"));
    // In a 378 by 270 view the done button is centred horizontally (378 / 2 = 189), with its
    // centre 27 pixels above the bottom edge (270 - 27 = 243).
    EXPECT_EQ (info.doneButton.getBounds().getCentre(), juce::Point<int> (189, 243));
    info.doneButton.clickCallback (1.0f);
    EXPECT_FALSE (info.isVisible());
}

namespace
{
// A folder counts as an installed copy when it has both pages. These ASSERTs stop only this
// helper; the calling test goes on.
void writeManual (const juce::File& folder)
{
    ASSERT_TRUE (folder.createDirectory());
    for (const auto* page : { "index.html", "about.html" })
        ASSERT_TRUE (folder.getChildFile (page).replaceWithText ("<!DOCTYPE html>"));
}

/** An info view whose browser and search are the test's. */
struct InfoViewRig
{
    // The temporary file name is used as a directory. The view searches `first`, then `second`,
    // and its opener records each URL and answers with `handed`. The alert recorder becomes the
    // view's look and feel, so its alerts are recorded.
    InfoViewRig()
    {
        root.createDirectory();
        info.manualSearchFolders = [this] { return juce::Array<juce::File> { first, second }; };
        info.openUrl = [this] (const juce::URL& url, ExternalPageOpener::Answer answer)
        {
            opened.add (url.toString (false));
            answer (handed);
        };
        info.setLookAndFeel (&alerts);
    }

    // Open alerts are cancelled and their messages pumped before the look and feel is reset and
    // the folders are deleted.
    ~InfoViewRig()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        info.setLookAndFeel (nullptr);
        root.deleteRecursively();
    }

    // Returns only the URLs opened by this click. Messages are pumped so that work posted by the
    // click has run first.
    juce::StringArray click (ZDJuce_WYX_Button& button)
    {
        opened.clear();
        button.clickCallback (1.0f);
        pumpMessages (20);
        return opened;
    }

    juce::File root = juce::File::createTempFile ("manual-search");
    // `first` comes before `second` in the search order set up in the constructor.
    juce::File first = root.getChildFile ("usr/share/Zandrel/VYM/Manual"), second = root.getChildFile ("opt/Zandrel/VYM/Manual");
    vym::test::AlertRecorder alerts;
    ZDJuce_WYX_InfoView info { "VST3" };
    juce::StringArray opened;
    bool handed = true;   // what the recorder answers for a page
};

juce::String urlOf (const juce::File& file)
{
    return juce::URL (file).toString (false);
}
} // namespace

TEST (InfoView, WithoutAnInstalledManualTheButtonsSayWhereTheyLookedAndOpenNothing)
{
    InfoViewRig rig;
    // The folder exists but has no pages, so neither button finds a copy.
    rig.first.createDirectory();   // a folder without the start page is no copy

    for (auto* button : { &rig.info.userManualButton, &rig.info.websiteButton })
    {
        EXPECT_TRUE (rig.click (*button).isEmpty());
        ASSERT_NE (rig.alerts.last, nullptr);
        EXPECT_TRUE (rig.alerts.last->isCurrentlyModal());
        EXPECT_EQ (&rig.alerts.last->getLookAndFeel(), &rig.alerts);   // drawn in the instrument's style
        writePng (rig.alerts.last->createComponentSnapshot (rig.alerts.last->getLocalBounds()), "InfoViewNoManual");
        // The alert is closed before the next button is clicked, so each click raises its own
        // alert.
        rig.alerts.last->exitModalState (0);
        pumpMessages (20);
    }

    ASSERT_EQ (rig.alerts.titles, juce::StringArray ({ "User manual not installed", "User manual not installed" }));
    for (const auto& message : rig.alerts.messages)
        EXPECT_TRUE (message.contains (rig.first.getFullPathName()) && message.contains (rig.second.getFullPathName())) << message;

    // A view that closes (with its editor) under its alert takes the alert along, at once.
    juce::Component::SafePointer<juce::AlertWindow> alert;
    {
        ZDJuce_WYX_InfoView info ("VST3");
        info.manualSearchFolders = rig.info.manualSearchFolders;
        info.setLookAndFeel (&rig.alerts);
        info.userManualButton.clickCallback (1.0f);
        alert = rig.alerts.last;
        ASSERT_NE (alert, nullptr);
        info.setLookAndFeel (nullptr);
    }
    EXPECT_EQ (alert, nullptr);
    pumpMessages (20);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST (InfoView, ButtonsOpenThePagesOfTheFirstInstalledCopy)
{
    InfoViewRig rig;
    // Only the second folder has a copy here, so its pages are opened. Once the first folder has
    // one too, the first copy is preferred.
    writeManual (rig.second);
    EXPECT_EQ (rig.click (rig.info.userManualButton), juce::StringArray (urlOf (rig.second.getChildFile ("index.html"))));
    EXPECT_EQ (rig.click (rig.info.websiteButton), juce::StringArray (urlOf (rig.second.getChildFile ("about.html"))));

    writeManual (rig.first);
    EXPECT_EQ (rig.click (rig.info.userManualButton), juce::StringArray (urlOf (rig.first.getChildFile ("index.html"))));
    EXPECT_EQ (rig.click (rig.info.websiteButton), juce::StringArray (urlOf (rig.first.getChildFile ("about.html"))));
    EXPECT_TRUE (rig.alerts.titles.isEmpty());
    EXPECT_TRUE (urlOf (rig.first.getChildFile ("index.html")).startsWith ("file://"));
}

// Uses the real user data folder and removes the copy at the end. The ASSERT stops the test before
// anything is written there if the search order differs.
TEST (InfoView, FindsTheManualWhereTheFactoryPatchesAreSearched)
{
    // The user's data folder comes first, as for the factory patches: a copy there is the one opened.
    const auto userCopy = DataFolders::getUserDataRoot().getChildFile ("Manual");
    ASSERT_EQ (DataFolders::getManualSearchFolders().getFirst(), userCopy);
    writeManual (userCopy);
    ZDJuce_WYX_InfoView info ("VST3");
    juce::StringArray opened;
    // The opener always accepts the page, so no alert interrupts the click.
    info.openUrl = [&] (const juce::URL& url, ExternalPageOpener::Answer answer) { opened.add (url.toString (false)); answer (true); };
    info.websiteButton.clickCallback (1.0f);
    EXPECT_EQ (opened, juce::StringArray (urlOf (userCopy.getChildFile ("about.html"))));
    EXPECT_EQ (DataFolders::findManualFolder(), std::optional (userCopy));
    userCopy.deleteRecursively();
}

namespace
{
/** The search path for programs, replaced by one folder of the test's while it lives. */
struct ScopedSearchPath
{
    // Replaces the program search path with one folder and restores the saved value in the
    // destructor. Copying is deleted, so the restore happens once.
    explicit ScopedSearchPath (const juce::File& folder) : saved (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
    {
        setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedSearchPath() { setenv ("PATH", saved.toRawUTF8(), 1); }

    ScopedSearchPath (const ScopedSearchPath&) = delete;
    ScopedSearchPath& operator= (const ScopedSearchPath&) = delete;

    juce::String saved;
};

/** A program of the given name in the folder that runs the shell script body. */
void writeProgram (const juce::File& folder, const char* name, const juce::String& body)
{
    // Written with plain "\n" line endings and no Unicode header, so `/bin/sh` reads the first
    // line as its interpreter.
    const auto program = folder.getChildFile (name);
    ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n"));
    ASSERT_TRUE (program.setExecutePermission (true));
}
} // namespace

TEST (InfoView, APageNoProgramTakesIsNamedInAnAlertToOpenByHand)
{
    InfoViewRig rig;
    writeManual (rig.first);
    // The recorder's opener now refuses pages, so each click still opens one URL and then raises
    // an alert.
    rig.handed = false;

    for (auto [button, page] : { std::pair { &rig.info.userManualButton, "index.html" }, std::pair { &rig.info.websiteButton, "about.html" } })
    {
        SCOPED_TRACE (page);
        rig.alerts.titles.clear();
        rig.alerts.messages.clear();
        EXPECT_EQ (rig.click (*button).size(), 1);
        ASSERT_EQ (rig.alerts.titles, juce::StringArray ("Page not opened"));
        // The alert names the page's full path on a line of its own.
        EXPECT_TRUE (rig.alerts.messages[0].contains ("\n" + rig.first.getChildFile (page).getFullPathName())) << rig.alerts.messages[0];
        ASSERT_NE (rig.alerts.last, nullptr);
        EXPECT_TRUE (rig.alerts.last->isCurrentlyModal());
        EXPECT_EQ (&rig.alerts.last->getLookAndFeel(), &rig.alerts);
        writePng (rig.alerts.last->createComponentSnapshot (rig.alerts.last->getLocalBounds()), "InfoViewPageNotOpened");
        rig.alerts.last->exitModalState (0);
        pumpMessages (20);
    }
}

TEST (InfoView, TheDesktopsOpenerIsAskedAndItsRefusalSaidInAnAlert)
{
    // The info view's own way of handing a page over, with the programs on the search path the test's.
    const auto programs = juce::File::createTempFile ("openers");
    ASSERT_TRUE (programs.createDirectory());
    const auto handedTo = programs.getChildFile ("handed.txt");
    const ScopedSearchPath path (programs);

    // Replaces the previous `xdg-open` and writes a new one unless the body is empty, in which
    // case the path has none. The view keeps its own opener. The wait lasts up to 1500 until an
    // alert appears, so a click that raises none waits the full time.
    const auto clickWith = [&] (const juce::String& opener)
    {
        programs.getChildFile ("xdg-open").deleteFile();
        if (opener.isNotEmpty())
            writeProgram (programs, "xdg-open", opener);

        InfoViewRig rig;
        writeManual (rig.first);
        ZDJuce_WYX_InfoView info ("VST3");   // with its own way of handing pages over
        info.manualSearchFolders = rig.info.manualSearchFolders;
        info.setLookAndFeel (&rig.alerts);
        info.userManualButton.clickCallback (1.0f);
        pumpUntil ([&] { return ! rig.alerts.titles.isEmpty(); }, 1500);
        const auto titles = rig.alerts.titles;
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        info.setLookAndFeel (nullptr);
        return titles;
    };

    // An opener that takes the page is given its address; one that refuses it, or none at all, leads to the alert.
    EXPECT_TRUE (clickWith ("echo \"$1\" > '" + handedTo.getFullPathName() + "'").isEmpty());
    EXPECT_TRUE (handedTo.loadFileAsString().trim().startsWith ("file://")) << handedTo.loadFileAsString();
    EXPECT_TRUE (handedTo.loadFileAsString().trim().endsWith ("/usr/share/Zandrel/VYM/Manual/index.html")) << handedTo.loadFileAsString();
    // An opener that exits with a nonzero code, or no opener at all, ends in the same alert.
    EXPECT_EQ (clickWith ("exit 4"), juce::StringArray ("Page not opened"));
    EXPECT_EQ (clickWith ({}), juce::StringArray ("Page not opened"));
    programs.deleteRecursively();
}
