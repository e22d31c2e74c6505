/*
 * Runs one fuzz input through a reader of outside data on a single long-lived processor, and
 * aborts when the result breaks a range rule. initialise() builds the shared Context and takes a
 * snapshot of the processor's starting state. Every entry first restores that snapshot through
 * freshProcessor(), then feeds the bytes in as a scratch file or as host state, then calls
 * checkInvariants(). entryFor() maps a target name to one of the three entries, and shutdown()
 * deletes the Context.
 */
#include "FuzzEntries.h"

#include "../TestEnvironment.h"

#include "core/GuiSettings.h"
#include "core/WyxAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vym::fuzz
{

namespace
{
    [[noreturn]] void fail (const juce::String& what)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what.toRawUTF8());
        std::abort();
    }

    // Members are destroyed in reverse order, so the processor goes before the framework it was
    // created under, and the environment outlives both.
    struct Context
    {
        vym::test::TestEnvironment environment;
        juce::ScopedJuceInitialiser_GUI framework;
        std::unique_ptr<WyxAudioProcessor> processor;
        juce::MemoryBlock startState;
        juce::File scratch;
    };

    // Created by initialise() and ended only by shutdown(): a fuzzer ends the process from
    // inside the exit handlers, where the framework's own statics may already be gone.
    Context* current = nullptr;

    Context& context()
    {
        if (current == nullptr)
            fail ("initialise() was not called");

        return *current;
    }


    void check (bool condition, const juce::String& what)
    {
        if (! condition)
            fail (what);
    }

    // Restoring the snapshot taken in initialise() keeps one input's changes from reaching the
    // next without building a new processor for each input.
    WyxAudioProcessor& freshProcessor()
    {
        auto& c = context();
        c.processor->setStateInformation (c.startState.getData(), static_cast<int> (c.startState.getSize()));
        return *c.processor;
    }

    void checkInvariants (WyxAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValue();
            check (std::isfinite (value) && value >= 0.0f && value <= 1.0f,
                   parameter->getName (64) + " = " + juce::String (value));
        }

        for (int index = 0; index < SequenceStore::numSequences; ++index)
        {
            const auto steps = processor.sequenceStore.getSteps (index);
            check (steps.size() <= static_cast<size_t> (SequenceStore::maxSteps), "sequence too long");

            for (const auto& step : steps)
                check (step.type >= 0 && step.type <= 2 && std::abs (step.pitch) <= 127 && step.velocity <= 127
                           && step.offset <= SequenceStore::maxOffset,
                       "step out of range");
        }

        const auto startNote = processor.sequenceStore.getStartNote();
        check (startNote >= 0 && startNote <= 127, "start note " + juce::String (startNote));

        const auto properties = processor.parameters.state.getChildWithName (GuiSettings::pluginPropertiesType);

        // Window settings are checked only when the state holds a width property; a state without
        // one has nothing to clamp.
        if (properties.hasProperty ("pluginWidth"))
        {
            const auto settings = GuiSettings::fromProperties (properties);
            check (settings == settings.clamped(), "window settings out of range");
        }
    }

    void loadAsFile (const uint8_t* data, size_t size, const char* fileName)
    {
        auto& processor = freshProcessor();
        // Every input overwrites the same scratch file; the file name, and so its extension, is
        // the only difference between patchReader and legacyReader.
        const auto file = context().scratch.getChildFile (fileName);
        file.replaceWithData (data, size);
        processor.loadPatchFile (file);
        checkInvariants (processor);
    }
} // namespace

void initialise()
{
    // A second call keeps the existing Context and its snapshot.
    if (current != nullptr)
        return;

    current = std::make_unique<Context>().release();
    auto& c = *current;
    c.processor = std::make_unique<WyxAudioProcessor> (false);
    c.processor->getStateInformation (c.startState);
    c.scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fuzz-inputs");
    c.scratch.createDirectory();
}

void shutdown()
{
    // The unique_ptr takes ownership and deletes the Context at the end of the scope; if there is
    // no Context it deletes nothing.
    std::unique_ptr<Context> ended (current);
    current = nullptr;
}

void patchReader (const uint8_t* data, size_t size)
{
    loadAsFile (data, size, "input.xml");
}

void legacyReader (const uint8_t* data, size_t size)
{
    loadAsFile (data, size, "input.vym");
}

void hostStateRestore (const uint8_t* data, size_t size)
{
    auto& processor = freshProcessor();
    // Capping the size at 2^30 bytes keeps the cast to int from overflowing; bytes past the cap
    // are not passed on.
    processor.setStateInformation (data, static_cast<int> (juce::jmin (size, static_cast<size_t> (1 << 30))));
    checkInvariants (processor);

    // What was restored must save and restore again.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    checkInvariants (processor);
}

Entry entryFor (std::string_view targetName)
{
    if (targetName == "patch_reader")
        return patchReader;

    if (targetName == "legacy_reader")
        return legacyReader;

    if (targetName == "host_state")
        return hostStateRestore;

    // Both callers check for nullptr: the corpus runner exits with 2 and the libFuzzer initialiser
    // aborts.
    return nullptr;
}

} // namespace vym::fuzz
