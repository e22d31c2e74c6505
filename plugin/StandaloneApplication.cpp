// Standalone application only: the application object that opens the instrument's own standalone
// window (StandaloneWindow) in place of the framework's. Its settings file is the one the
// framework's application keeps: ~/.config/VYM.settings on Linux. SIGTERM and SIGHUP end it as
// its close button does, so that what closing keeps (the window settings) is kept and what it
// removes (a drag's export folder) is removed; so does the loss of its X server, without the window.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "core/WyxAudioProcessor.h"
#include "gui/editor/StandaloneWindow.h"

#if JUCE_LINUX || JUCE_BSD
 #include "LostDisplay.h"
 #include "QuitSignals.h"
#endif

namespace
{
class StandaloneApplication : public juce::JUCEApplication
{
public:
    StandaloneApplication()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #endif
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        window = std::make_unique<StandaloneWindow> (getApplicationName(), properties.getUserSettings());
        window->setVisible (true);

       #if JUCE_LINUX || JUCE_BSD
        lostDisplay = std::make_unique<LostDisplay> ([this] { keepWhatClosingKeeps(); });
        quitSignals = std::make_unique<QuitSignals> ([] { closeAsTheCloseButtonDoes(); });
       #endif
    }

    void shutdown() override
    {
        // The window writes its position into the settings as it closes; they are saved after.
        window = nullptr;
        properties.saveIfNeeded();
       #if JUCE_LINUX || JUCE_BSD
        quitSignals = nullptr;
        lostDisplay = nullptr;
       #endif
    }

    void systemRequestedQuit() override
    {
        afterDialogsClose ([] { quit(); });
    }

private:
    /** A dialog still open is closed first; then end runs, once the dialog has gone. */
    static void afterDialogsClose (std::function<void()> end)
    {
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [end] { afterDialogsClose (end); });
        else
            end();
    }

    static void closeAsTheCloseButtonDoes()
    {
        afterDialogsClose ([]
        {
            auto* application = dynamic_cast<StandaloneApplication*> (juce::JUCEApplicationBase::getInstance());

            if (application != nullptr && application->window != nullptr)
                application->window->closeButtonPressed();
            else
                quit();
        });
    }

    /** The display is gone: the window cannot close, so what closing keeps is kept without it. */
    void keepWhatClosingKeeps()
    {
        if (window != nullptr)
            if (auto* processor = dynamic_cast<WyxAudioProcessor*> (window->getAudioProcessor()))
                processor->keepWhatClosingKeeps();

        properties.saveIfNeeded();
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<StandaloneWindow> window;
   #if JUCE_LINUX || JUCE_BSD
    std::unique_ptr<LostDisplay> lostDisplay;
    std::unique_ptr<QuitSignals> quitSignals;
   #endif
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApplication();
}
