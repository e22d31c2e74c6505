#include "ZDJuce_WYX_PatchBrowser.h"

#include "ActionMessages.h"
#include "core/ColourStrings.h"
#include "core/DataFolders.h"
#include "core/NativeFileNames.h"
#include "core/ParameterUndoManager.h"
#include "core/PresetState.h"

namespace
{
    const char* const tabColour = "EAE2D6";

    constexpr int stopTimeoutMilliseconds = 2000;
    constexpr double closeSizeFraction = 0.03;
    constexpr double closeXFraction = 0.0085;
    constexpr double closeYFraction = 0.038;

    /** A path from a message or the state as a file; anything but an absolute path is no file. */
    juce::File fileFromPath (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    /** A file's own name from the state: a name of one folder entry, nothing else (no path, and
        neither "." nor ".."). Empty when the state holds none, as states written before it. */
    juce::String plainFileName (const juce::var& value)
    {
        const auto name = value.toString();

        if (name == "." || name == ".." || name.containsAnyOf ("/\\"))
            return {};

        return name;
    }
}

ZDJuce_WYX_PatchBrowser::ZDJuce_WYX_PatchBrowser (juce::AudioProcessorValueTreeState& state)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      factoryTab (juce::File (getPatchesFolder())),
      userTab (juce::File (getUserPatchesFolder())),
      valueTreeState (&state)
{
    setLookAndFeel (&lookAndFeel);
    factoryTab.addActionListener (this);
    userTab.addActionListener (this);
    tagBrowser.addActionListener (this);

    addTab ("Factory", colourFromHexString (tabColour), &factoryTab, false);
    addTab ("User", colourFromHexString (tabColour), &userTab, false);

    closeButton.addActionListener (this);
    addAndMakeVisible (closeButton);

    presetList.setFileFilter (&presetFileFilter);
    presetList.addChangeListener (this);
    listThread.startThread();

    const auto preset = getPreset();
    presetList.setDirectory (fileFromPath (preset[PresetState::filePath].toString()), false, true);
    presetIndex = static_cast<int> (preset[PresetState::index]);

    setWantsKeyboardFocus (true);
}

ZDJuce_WYX_PatchBrowser::~ZDJuce_WYX_PatchBrowser()
{
    setLookAndFeel (nullptr);
    clearTabs();

    presetList.removeChangeListener (this);

    // No scan may run on into the filter, which goes first.
    presetList.clear();
    listThread.stopThread (stopTimeoutMilliseconds);
    presetList.setFileFilter (nullptr);

    closeButton.removeActionListener (this);
    tagBrowser.removeActionListener (this);
    userTab.removeActionListener (this);
    factoryTab.removeActionListener (this);
}

void ZDJuce_WYX_PatchBrowser::resized()
{
    juce::TabbedComponent::resized();

    const auto w = getWidth();
    const auto h = getHeight();
    const auto size = static_cast<int> (static_cast<float> (closeSizeFraction * w));
    closeButton.setBounds (static_cast<int> (closeXFraction * w), static_cast<int> (closeYFraction * h), size, size);
}

void ZDJuce_WYX_PatchBrowser::actionListenerCallback (const juce::String& message)
{
    if (ActionMessages::getHead (message) == ActionMessages::currentPatchDirectoryUpdate)
        followPatchPosition (message);

    sendActionMessage (message);
}

void ZDJuce_WYX_PatchBrowser::followPatchPosition (const juce::String& message)
{
    const auto position = ActionMessages::parsePatchPosition (message);
    const auto file = fileFromPath (position.path);

    // A message without a full path names no folder: the current one stays.
    if (file == juce::File())
        return;

    // Only the place PREV and NEXT step from: "PRESET" changes with the load that follows, in
    // the same undo step, and not at all when the file is no patch.
    const auto index = locate (file);
    presetIndex = index >= 0 ? index : juce::jmax (0, position.row);
}

void ZDJuce_WYX_PatchBrowser::loadPreviousPatch()
{
    stepPatch (-1);
}

void ZDJuce_WYX_PatchBrowser::loadNextPatch()
{
    stepPatch (1);
}

juce::File ZDJuce_WYX_PatchBrowser::findStep (int step)
{
    // The index counts in the complete folder: a scan still running is finished here first.
    presetList.listNow();
    const auto numFiles = presetList.getNumFiles();

    if (numFiles == 0)
        return {};

    if (stepFileFromState)
        takeStepFileFromState();

    if (! knowsStepFile())
        rememberStepFile();

    // An index left over from a longer list steps from the list's last file.
    auto target = juce::jlimit (0, numFiles - 1, presetIndex) + step;

    if (stepFrom != juce::File())
    {
        // The file's neighbours: around it, or around the place it had when it is gone.
        const auto index = presetList.indexOf (stepFrom);
        const auto place = presetList.placeOf (stepFrom);
        target = index >= 0 ? index + step : (step > 0 ? place + step - 1 : place + step);
    }

    if (target < 0 || target >= numFiles)
        return {};

    // The list may have shrunk since it was counted: then there is no file to step to.
    return presetList.getFile (target);
}

int ZDJuce_WYX_PatchBrowser::locate (const juce::File& file)
{
    // juce::File compares by the platform's rules for letter case in paths.
    if (const auto folder = file.getParentDirectory(); folder != presetList.getDirectory())
        presetList.setDirectory (folder, false, true);

    presetList.listNow();
    const auto position = positionOf (file);

    if (position >= 0)
    {
        stepFrom = file;
        stepFromIndex = position;
        stepFileFromState = false;
    }

    return position;
}

void ZDJuce_WYX_PatchBrowser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (presetList.isStillLoading())
        return;

    if (stepFileFromState)
        takeStepFileFromState();

    // The first complete list of a folder names the file at presetIndex; a later one, after a
    // file was deleted, would name its neighbour.
    if (! knowsStepFile())
        rememberStepFile();
}

bool ZDJuce_WYX_PatchBrowser::knowsStepFile() const
{
    return stepFrom != juce::File() && stepFromIndex == presetIndex && stepFrom.getParentDirectory() == presetList.getDirectory();
}

void ZDJuce_WYX_PatchBrowser::rememberStepFile()
{
    stepFrom = presetList.getFile (presetIndex);
    stepFromIndex = presetIndex;
}

void ZDJuce_WYX_PatchBrowser::takeStepFileFromState()
{
    // The folder the browser lists may be another one while a file from there that is no
    // patch is the place steps go from.
    if (fileFromPath (getPreset()[PresetState::filePath].toString()) != presetList.getDirectory())
        return;

    stepFileFromState = false;

    // The file the state names is the place also when it is gone: steps go to the files that
    // sort after and before its name. A state that names no file (written before the file's
    // own name was kept) finds the patch by its name, and without one steps go on as before.
    //
    // The place is the named file whatever the patch is called, while currentPatchFile also
    // asks that the file's name be the patch's. The two differ after INIT on purpose: INIT
    // names the patch "Initialise" and keeps the place, so PREV and NEXT go on from the file
    // before it, while LOAD marks no file, as INIT's sound is none of the folder's.
    const auto named = fileNamedInState();
    const auto file = named != juce::File() ? named : currentPatchFile();
    const auto row = presetList.indexOf (file);

    if (named == juce::File() && row < 0)
        return;

    stepFrom = file;
    presetIndex = row >= 0 ? row : presetIndex;
    stepFromIndex = presetIndex;
}

juce::File ZDJuce_WYX_PatchBrowser::fileNamedInState() const
{
    const auto folder = presetList.getDirectory();
    const auto name = plainFileName (getPreset()[PresetState::fileName]);

    if (folder == juce::File() || name.isEmpty())
        return {};

    return NativeFileNames::childFile (folder, name);
}

int ZDJuce_WYX_PatchBrowser::positionOf (const juce::File& file) const
{
    return presetList.indexOf (file);
}

void ZDJuce_WYX_PatchBrowser::stepPatch (int step)
{
    const auto file = findStep (step);

    if (file == juce::File())
        return;

    presetIndex = locate (file);
    sendActionMessage (ActionMessages::loadPatchMessage (file));
    storePresetIndex();
}

void ZDJuce_WYX_PatchBrowser::storePresetIndex()
{
    auto preset = getPreset();

    if (! preset.isValid())
        return;

    const ParameterUndoManager::Edit edit { undoManager };
    preset.setProperty (PresetState::index, presetIndex, undoManager);
}

void ZDJuce_WYX_PatchBrowser::refreshLists()
{
    userTab.refreshLists();

    // A patch saved into the current folder is stepped over by PREV and NEXT as the tabs list it.
    presetList.refresh();
}

void ZDJuce_WYX_PatchBrowser::showCurrentPatch()
{
    const auto patch = currentPatchFile();
    const auto inFactory = factoryTab.showPatch (patch);
    const auto inUser = ! inFactory && userTab.showPatch (patch);

    // Only the current patch is marked: none at all when no list holds it (the sound of INIT,
    // a patch from elsewhere), and no patch of the other tab, chosen there before.
    if (! inFactory)
        factoryTab.clearPatchMark();

    if (! inUser)
        userTab.clearPatchMark();

    if (inFactory || inUser)
        setCurrentTabIndex (inFactory ? 0 : 1);
}

juce::File ZDJuce_WYX_PatchBrowser::currentPatchFile() const
{
    const auto name = getPreset()[PresetState::name].toString();
    const auto folder = presetList.getDirectory();

    if (name.isEmpty() || folder == juce::File())
        return {};

    // Only a file of the patch's own name: after INIT the state still names the file PREV and
    // NEXT step from (takeStepFileFromState), which is not the patch that sounds.
    // The file the patch was loaded from settles two files of one name ("Pad.xml", "Pad.vym").
    if (const auto named = fileNamedInState(); named.getFileNameWithoutExtension() == name)
    {
        const auto listed = presetList.isStillLoading() ? NativeFileNames::isRegularFile (named) : presetList.indexOf (named) >= 0;
        return listed ? named : juce::File();
    }

    if (! presetList.isStillLoading())
    {
        if (const auto atIndex = presetList.getFile (presetIndex); atIndex.getFileNameWithoutExtension() == name)
            return atIndex;

        for (int i = 0; i < presetList.getNumFiles(); ++i)
            if (const auto file = presetList.getFile (i); file.getFileNameWithoutExtension() == name)
                return file;

        return {};
    }

    for (const auto* extension : { ".xml", ".vym" })
        if (const auto file = NativeFileNames::childFile (folder, name + extension); NativeFileNames::isRegularFile (file))
            return file;

    return {};
}

juce::ValueTree ZDJuce_WYX_PatchBrowser::getPreset() const
{
    return valueTreeState->state.getChildWithName (PresetState::type);
}
