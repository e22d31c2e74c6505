#pragma once

/*
    The standalone application's window as it runs, on a screen of the test executable's own:
    the window made by the application's code (here, in place of the application object, the
    test), the processor in standalone mode, and what the musician does with it.
*/

#include "ControlTestSupport.h"
#include "GuiTestSupport.h"
#include "PrivateXServer.h"
#include "core/DataFolders.h"
#include "core/GuiSettings.h"
#include "gui/editor/StandaloneWindow.h"
#include "gui/editor/WyxAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace juce
{
/** Sizes and places in test messages as width x height. */
inline void PrintTo (const Point<int>& point, std::ostream* os)
{
    *os << point.x << "x" << point.y;
}
} // namespace juce

namespace vym::test
{

/** An X server with a screen of the given size for the whole executable. */
struct PrivateScreen : testing::Environment
{
    explicit PrivateScreen (const char* screenSize) : size (screenSize) {}

    void SetUp() override
    {
        server = std::make_unique<PrivateXServer> (size);
        // The framework connects to the display now, before the application is pretended.
        juce::Desktop::getInstance().getDisplays();
    }

    const char* size;
    std::unique_ptr<PrivateXServer> server;
};

inline juce::Rectangle<int> workArea (const juce::Component& window)
{
    return juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds())->userArea;
}

/** Writes "gui.xml" as the standalone finds it when it starts: the normal view at this size. */
inline void leaveGuiSettings (juce::Point<int> size)
{
    juce::XmlElement document ("GuiSettings");
    GuiSettings::fillDefaults (document);
    GuiSettings::WindowSettings settings;
    settings.pluginWidth = size.x;
    settings.pluginHeight = size.y;
    GuiSettings::setSettings (document, settings);
    ASSERT_TRUE (GuiSettings::write (document, juce::File (getGuiSettingsFile())));
}

/** The window settings "gui.xml" holds: the six, and the normal size kept with the extended view. */
struct KeptSettings
{
    GuiSettings::WindowSettings settings;
    std::optional<GuiSettings::NormalSize> normal;

    bool operator== (const KeptSettings&) const = default;
};

inline KeptSettings keptSettings()
{
    juce::XmlElement document ("GuiSettings");
    GuiSettings::read (document, juce::File (getGuiSettingsFile()));
    return { GuiSettings::getSettings (document), GuiSettings::getNormalSize (document) };
}

/** The same, as a processor's "PLUGINPROPERTIES" (and so the host's project) holds them. */
inline KeptSettings keptSettings (const juce::ValueTree& state)
{
    const auto properties = state.getChildWithName (GuiSettings::pluginPropertiesType);
    return { GuiSettings::fromProperties (properties), GuiSettings::normalSizeFromProperties (properties) };
}

inline void PrintTo (const KeptSettings& kept, std::ostream* os)
{
    const auto& s = kept.settings;
    *os << s.pluginWidth << "x" << s.pluginHeight << (s.extend != 0 ? " extended" : "");
    if (kept.normal.has_value())
        *os << ", normal " << kept.normal->width << "x" << kept.normal->height;
}

/** The resize corner of the instrument's editor. */
inline juce::Component& resizeCorner (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* resizer = dynamic_cast<juce::ResizableCornerComponent*> (child))
            return *resizer;

    throw std::logic_error ("the editor has no resize corner");
}

/** Drags the editor's resize corner by the offset, as the framework passes a drag on to it. */
inline void dragCorner (juce::Component& editor, juce::Point<float> offset)
{
    auto& resizer = resizeCorner (editor);
    const auto start = resizer.getLocalBounds().getCentre().toFloat();
    resizer.mouseDown (mouseEventAt (resizer, start, start));
    resizer.mouseDrag (mouseEventAt (resizer, start + offset, start));
    resizer.mouseUp (mouseEventAt (resizer, start + offset, start));
    pumpMessages (20);
}

class StandaloneWindowFixture : public testing::Test
{
public:
    StandaloneWindowFixture()
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    }

    ~StandaloneWindowFixture() override
    {
        window = nullptr;
        juce::JUCEApplicationBase::createInstance = nullptr;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    }

    void open()
    {
        window = std::make_unique<StandaloneWindow> ("VYM", &settings);
        window->setVisible (true);
        pumpMessages (50);
    }

    /** Closes the window and its processor, which keeps the window settings in "gui.xml". */
    void close()
    {
        window = nullptr;
    }

    WyxAudioProcessorEditor& editor()
    {
        return *dynamic_cast<WyxAudioProcessorEditor*> (window->getAudioProcessor()->getActiveEditor());
    }

    juce::Component& corner()
    {
        return resizeCorner (editor());
    }

    void dragCorner (juce::Point<float> offset)
    {
        vym::test::dragCorner (editor(), offset);
    }

    void toggleExtend()
    {
        editor().getCommandManager().invokeDirectly (ZDJuce_VYM_TopPanel::extendCommand, false);
        pumpMessages (20);
    }

    juce::Point<int> editorSize()
    {
        return { editor().getWidth(), editor().getHeight() };
    }

    juce::PropertySet settings;
    std::unique_ptr<StandaloneWindow> window;
};

} // namespace vym::test
