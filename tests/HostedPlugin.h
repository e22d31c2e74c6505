#pragma once

/*
    A host of the test's own for the built VST3 bundle and VST2 library, through JUCE's plug-in
    hosting: the formats, a fixture that loads one of them, the message loop the host lends the
    plug-in, the plug-in's state as the host saves it, and a window of the host's around the
    plug-in's editor on the test's display (HostDisplay).
*/

#include "HostDisplay.h"
#include "PluginChunk.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace vym::test
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct HostedFormat
{
    const char* formatName;         // as JUCE names the format
    const char* pluginPath;         // what the host is given to scan
    const char* libraryPath;        // the shared library inside it
    std::vector<const char*> entryPoints;
    const char* category;
    const char* version;            // as JUCE's host for the format writes it
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> createFormat;
};

inline const std::vector<HostedFormat>& hostedFormats()
{
    static const std::vector<HostedFormat> formats {
        { "VST3", VYM_VST3_BUNDLE_PATH, VYM_VST3_LIBRARY_PATH,
          { "GetPluginFactory", "ModuleEntry", "ModuleExit" }, "Instrument|Synth", "1.0.0",
          [] { return std::make_unique<juce::VST3PluginFormat>(); } },
        { "VST", VYM_VST2_LIBRARY_PATH, VYM_VST2_LIBRARY_PATH,
          { "VSTPluginMain" }, "Synth", "1.0.0.0",
          [] { return std::make_unique<juce::VSTPluginFormat>(); } },
    };
    return formats;
}

inline void PrintTo (const HostedFormat& hostedFormat, std::ostream* stream)
{
    *stream << hostedFormat.formatName;
}

class HostTest : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        format = GetParam().createFormat();

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, GetParam().pluginPath);
        ASSERT_EQ (found.size(), 1) << "plug-ins found in " << GetParam().pluginPath;
        description = *found.getFirst();

        instance = createInstance();
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();

        instance.reset();
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance() const
    {
        juce::String error;
        auto result = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return result;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

/** Runs the message loop for the given time: the host's own messages and, through the loop
    the host lends them, the plug-in's. */
inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until done() holds or the time is up; returns done(). */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMilliseconds = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (! done() && juce::Time::getMillisecondCounter() < end)
        pump (10);

    return done();
}

/** The plug-in's own state (its XML) inside what the host saves: for VST3 the component state
    in the host's XML, for VST2 the chunk inside the program the host writes. */
inline std::unique_ptr<juce::XmlElement> pluginStateIn (const juce::MemoryBlock& state)
{
    if (auto chunk = pluginChunkOf (state); chunk.state != nullptr)
        return std::move (chunk.state);

    // The framework's binary XML starts with the bytes "VC2!".
    const auto* bytes = static_cast<const char*> (state.getData());

    for (size_t i = 0; i + 8 < state.getSize(); ++i)
        if (bytes[i] == 'V' && bytes[i + 1] == 'C' && bytes[i + 2] == '2' && bytes[i + 3] == '!')
            return juce::AudioProcessor::getXmlFromBinary (bytes + i, static_cast<int> (state.getSize() - i));

    return {};
}

inline std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return pluginStateIn (state);
}

/** One property of the plug-in's state, as the host's saved state holds it. */
inline juce::String stateProperty (juce::AudioPluginInstance& plugin, const char* element, const char* name)
{
    const auto state = pluginStateOf (plugin);
    const auto* child = state != nullptr ? state->getChildByName (element) : nullptr;
    return child != nullptr ? child->getStringAttribute (name) : juce::String();
}

/** A host's window around a plug-in's editor: a top-level window on the desktop that takes the
    editor's size and follows it, as hosts show plug-in editors. */
struct HostWindow : juce::DocumentWindow
{
    HostWindow (juce::AudioProcessorEditor& editor, int left, int top)
        : DocumentWindow ("VYM", juce::Colours::black, 0, false)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (left, top);
        addToDesktop();
        setVisible (true);
    }

    ~HostWindow() override { clearContentComponent(); }

    void closeButtonPressed() override {}

    unsigned long windowId() { return reinterpret_cast<unsigned long> (getWindowHandle()); }
};

/** An editor that the host opened in a window of its own. */
struct OpenEditor
{
    OpenEditor (juce::AudioPluginInstance& plugin, int left = 20, int top = 20)
        : editor (plugin.createEditorIfNeeded()),
          window (editor != nullptr ? std::make_unique<HostWindow> (*editor, left, top) : nullptr)
    {
    }

    ~OpenEditor()
    {
        window.reset();
        editor.reset();
    }

    /** What the window shows once the plug-in has painted it, within a few seconds. */
    juce::Image picture()
    {
        juce::Image image;
        pumpUntil ([&] { pump (50); image = HostDisplay::get().capture (window->windowId()); return looksPainted (image); });
        pump (100);
        return HostDisplay::get().capture (window->windowId());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
};

} // namespace vym::test
