// Draws the pictures of the user manual (docs/manual/images) with the editor itself: the whole window in
// its views, and each panel cut out of it. The editor runs on a processor of its own in a
// temporary home folder that holds the factory patches, so the pictures show the first factory
// patch and never anyone's settings.
//
// Run (it needs a display; xvfb-run gives it one):
//   xvfb-run -a <build>/tools/vym_make_manual_pictures [output folder]

#include "TestEnvironment.h"
#include "core/WyxAudioProcessor.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <cstdio>

namespace
{
constexpr int normalWidth = 824, normalHeight = 676, extendedWidth = 1648;
constexpr int pumpMilliseconds = 60;

void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (pumpMilliseconds);
}

/** Copies the factory patches of the source tree into the temporary data folder. */
bool installFactoryData()
{
    const juce::File source (VYM_FACTORY_DIR);
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto target = juce::File (dataHome).getChildFile ("Zandrel/VYM");
    return target.createDirectory() && source.copyDirectoryTo (target);
}

void setView (juce::ValueTree state, int width, bool extended, bool arpExtend)
{
    auto properties = state.getOrCreateChildWithName ("PLUGINPROPERTIES", nullptr);
    properties.setProperty ("pluginWidth", width, nullptr);
    properties.setProperty ("pluginHeight", normalHeight, nullptr);
    properties.setProperty ("extend", extended, nullptr);
    properties.setProperty ("flip", 0, nullptr);
    properties.setProperty ("currentTab", 0, nullptr);
    properties.setProperty ("arpExtend", arpExtend, nullptr);
}

class PictureWriter
{
public:
    explicit PictureWriter (juce::File folderToUse) : folder (std::move (folderToUse)) {}

    /** The part of the editor that a component covers, or the whole editor. */
    void write (juce::Component& editor, const juce::String& name, juce::Component* part = nullptr)
    {
        pump();
        const auto area = part != nullptr ? editor.getLocalArea (part->getParentComponent(), part->getBounds())
                                          : editor.getLocalBounds();
        const auto image = editor.createComponentSnapshot (area, true, 1.0f);
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);

        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        {
            std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
            ok = false;
            return;
        }

        std::printf ("%s %d x %d\n", file.getFileName().toRawUTF8(), image.getWidth(), image.getHeight());
    }

    bool ok = true;

private:
    juce::File folder;
};

void drawNormalViews (PictureWriter& writer)
{
    WyxAudioProcessor processor (false);
    setView (processor.parameters.state, normalWidth, false, false);
    WyxAudioProcessorEditor editor (processor);
    editor.setSize (normalWidth, normalHeight);
    pump();

    writer.write (editor, "view-front");
    writer.write (editor, "top-panel", &editor.topPanel);
    writer.write (editor, "front-panel", editor.moduleView.frontPanel.get());
    writer.write (editor, "left-side-panel", &editor.container.leftSidePanel);

    editor.onFlipClicked (1.0f);
    writer.write (editor, "view-rear");
    writer.write (editor, "rear-panel", editor.moduleView.rearPanel.get());
    writer.write (editor, "right-side-panel", &editor.container.rightSidePanel);
    editor.onFlipClicked (0.0f);

    editor.topPanel.loadButton.setValue (1.0f);
    editor.patchCommands.onLoadClicked (1.0f);
    // The browser opens on the current patch; its folder's patches fill on their own thread.
    auto& patches = editor.patchBrowser.factoryTab.filePane.listView;
    for (int i = 0; i < 50 && patches.getNumSelectedRows() == 0; ++i)
        pump();
    for (int i = 0; i < 10; ++i)
        pump();
    writer.write (editor, "patch-browser");
    editor.patchCommands.closeBrowser();

    editor.moduleView.ccButton.setValue (1.0f);
    editor.onMidiLearnClicked (1.0f);
    writer.write (editor, "midi-learn");
    editor.moduleView.ccButton.setValue (0.0f);
    editor.onMidiLearnClicked (0.0f);

    editor.onInfoClicked (1.0f);
    writer.write (editor, "info-view", &editor.getInfoView());
}

void drawExtendedView (PictureWriter& writer, bool arpeggiatorRows)
{
    WyxAudioProcessor processor (false);
    setView (processor.parameters.state, extendedWidth, true, arpeggiatorRows);
    WyxAudioProcessorEditor editor (processor);
    editor.setSize (extendedWidth, normalHeight);
    pump();

    if (arpeggiatorRows)
    {
        writer.write (editor, "arpeggiator-rows", &editor.container.leftSidePanel);
        return;
    }

    writer.write (editor, "view-extended");
    writer.write (editor, "left-side-panel-extended", &editor.container.leftSidePanel);
}

void drawStandaloneTopPanel (PictureWriter& writer)
{
    WyxAudioProcessor processor (true);
    setView (processor.parameters.state, normalWidth, false, false);
    WyxAudioProcessorEditor editor (processor);
    editor.setSize (normalWidth, normalHeight);
    writer.write (editor, "top-panel-standalone", &editor.topPanel);
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (
        argc > 1 ? juce::String (argv[1]) : juce::String (VYM_MANUAL_IMAGES_DIR));

    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "usage: %s [output folder]\n", argv[0]);
        return 2;
    }

    const vym::test::TestEnvironment environment;

    if (! installFactoryData())
    {
        std::fprintf (stderr, "could not copy the factory patches from %s\n", VYM_FACTORY_DIR);
        return 1;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    // The info view names the plug-in format the instrument runs in: the pictures show the VST3.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    PictureWriter writer (folder);
    drawNormalViews (writer);
    drawExtendedView (writer, false);
    drawExtendedView (writer, true);
    drawStandaloneTopPanel (writer);
    return writer.ok ? 0 : 1;
}
