/*
    vym_bench [seconds] [scenario]
    vym_bench --list
    vym_bench --memory

    Builds a processor as a host does (createPluginFilter), prepares it and plays
    each scenario for the given number of seconds of audio (default 60). For each
    scenario it reports the seconds of audio rendered per CPU second (the
    real-time factor), the CPU time per sample frame in nanoseconds, the
    number of heap allocations made inside processBlock, which must be 0, and
    the peak and mean level of the output (so that a scenario that should sound
    shows that it does). Only the processBlock calls are timed. A scenario is chosen by its name (every
    variant of it) or by its key, name@rate/block, which --list prints.

    A scenario may play several instances at once, as a host project does: its
    time per sample is that of all instances together, and it reports the heap
    of the first instance and the mean heap of each further one.

    "automation-burst" plays the line while every knob moves in every block, each
    around its setting, as a host plays dense automation; the LFO wave toggles.

    "all-sound-off" plays the line through delay and reverb at 192 kHz in blocks of 32
    samples, with an All Sound Off every 2 s (at 1 s, 3 s, ...), and times each block:
    it reports the blocks that hold an All Sound Off (median and worst) and the 99th
    percentile of the blocks in the 0.5 s after one, against the median block.

    "after one note" plays one note of half a second in a 40 s render of the
    start-up patch ("01 Big Saws"), beside an instance of it that never plays,
    the two taking turns block by block. Its time per sample is that of the
    silence after the note, from the first block after which the output stays
    below 1e-6 of full scale; it reports that against the idle instance's time
    over the same blocks (the ratio to idle), and the ratio over the whole render.

    --memory builds two instances at 48 kHz, one after the other, and prints the
    heap each one added.

    bench/ab.sh compares this build with an older commit, scenario by scenario.
*/

#include "TestEnvironment.h"

#include "core/WyxAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

//==============================================================================
// Every allocation of the process goes through here; those made while a block
// renders are counted.
namespace
{
    std::atomic<bool> countingAllocations { false };
    std::atomic<long> allocationsWhileRendering { 0 };

    void* allocate (std::size_t size)
    {
        if (countingAllocations.load (std::memory_order_relaxed))
            allocationsWhileRendering.fetch_add (1, std::memory_order_relaxed);

        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{

constexpr int numChannels = 2;
constexpr double defaultSeconds = 60.0;
constexpr int midiChannel = 1;
constexpr int pitchWheelCentre = 8192;

using ParameterSettings = std::vector<std::pair<const char*, float>>;

/** Adds the MIDI events of the block that starts at sample `blockStart`. */
using MidiSource = std::function<void (juce::MidiBuffer&, int64_t blockStart, int blockSize, double sampleRate)>;

/** Changes made between blocks, as host automation would (not timed). */
using Automation = std::function<void (juce::AudioProcessor&, int64_t blockIndex)>;

struct Scenario
{
    const char* name;
    double sampleRate;
    int blockSize;
    ParameterSettings settings;
    MidiSource midi;
    Automation automation = {};
    double hostTempo = 0.0;   // above 0: a playing host transport at this tempo
    /** Instances played at once; instance i takes settings i modulo their count. */
    int instances = 1;
    std::vector<ParameterSettings> instanceSettings = {};
    /** Played beside an idle instance and timed against it, over a render of this length (s). */
    double againstIdleSeconds = 0.0;
    /** A factory patch loaded before the settings, by its file name in the factory bank. */
    const char* factoryPatch = nullptr;
    /** Above 0: an All Sound Off every this many seconds (the first at half of it), and each
        block timed on its own. */
    double panicPeriodSeconds = 0.0;
};

/** name@rate/block: names one variant of a scenario. */
std::string scenarioKey (const Scenario& scenario)
{
    return std::string (scenario.name) + "@" + std::to_string (static_cast<long> (scenario.sampleRate)) + "/"
           + std::to_string (scenario.blockSize);
}

/** A host transport that plays from 0 at a fixed tempo. */
struct BenchPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

/** Chord of keys pressed at the start and held for the whole run. */
MidiSource heldChord (std::vector<int> notes)
{
    return [=] (juce::MidiBuffer& midi, int64_t blockStart, int, double) {
        if (blockStart == 0)
            for (int note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (midiChannel, note, static_cast<juce::uint8> (100)), 0);
    };
}

/** Notes of a fixed melody every `stepSeconds`, held for `gate` of a step, with bend and pressure. */
MidiSource melodyLine (double stepSeconds, double gate, bool modulate)
{
    return [=] (juce::MidiBuffer& midi, int64_t blockStart, int blockSize, double sampleRate) {
        static constexpr int melody[] { 36, 48, 43, 55, 39, 51, 46, 58, 36, 60, 41, 53, 48, 63, 44, 56 };
        const auto stepSamples = static_cast<int64_t> (stepSeconds * sampleRate);
        const auto gateSamples = static_cast<int64_t> (static_cast<double> (stepSamples) * gate);

        for (int offset = 0; offset < blockSize; ++offset)
        {
            const int64_t position = blockStart + offset;
            const int64_t step = position / stepSamples;
            const int note = melody[step % 16];

            if (position % stepSamples == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (midiChannel, note, static_cast<juce::uint8> (64 + (step * 29) % 64)), offset);

                if (modulate)
                {
                    const auto bend = pitchWheelCentre + static_cast<int> (2000.0 * std::sin (0.3 * static_cast<double> (step)));
                    midi.addEvent (juce::MidiMessage::pitchWheel (midiChannel, bend), offset);
                    midi.addEvent (juce::MidiMessage::channelPressureChange (midiChannel, static_cast<int> ((step * 11) % 128)), offset);
                }
            }
            else if (position % stepSamples == gateSamples)
            {
                midi.addEvent (juce::MidiMessage::noteOff (midiChannel, note), offset);
            }
        }
    };
}

/** One note held for the whole run. */
MidiSource sustainedNote (int note)
{
    return [=] (juce::MidiBuffer& midi, int64_t blockStart, int, double) {
        if (blockStart == 0)
            midi.addEvent (juce::MidiMessage::noteOn (midiChannel, note, static_cast<juce::uint8> (100)), 0);
    };
}

/** One note at the start, released after `gateSeconds`. */
MidiSource oneNote (int note, double gateSeconds)
{
    return [=] (juce::MidiBuffer& midi, int64_t blockStart, int blockSize, double sampleRate) {
        const auto off = static_cast<int64_t> (gateSeconds * sampleRate);

        if (blockStart == 0)
            midi.addEvent (juce::MidiMessage::noteOn (midiChannel, note, static_cast<juce::uint8> (100)), 0);

        if (off >= blockStart && off < blockStart + blockSize)
            midi.addEvent (juce::MidiMessage::noteOff (midiChannel, note), static_cast<int> (off - blockStart));
    };
}

/** The source's events, and an All Sound Off every periodSeconds, the first at half a period. */
MidiSource withPanics (MidiSource source, double periodSeconds)
{
    return [=] (juce::MidiBuffer& midi, int64_t blockStart, int blockSize, double sampleRate) {
        source (midi, blockStart, blockSize, sampleRate);
        const auto period = static_cast<int64_t> (periodSeconds * sampleRate);
        const int64_t offset = (blockStart + period / 2) % period;

        if (offset == 0 || offset + blockSize > period)
            midi.addEvent (juce::MidiMessage::allSoundOff (midiChannel), static_cast<int> ((period - offset) % period));
    };
}

MidiSource silence()
{
    return [] (juce::MidiBuffer&, int64_t, int, double) {};
}

const ParameterSettings audibleSaws { { "vco1mix", 0.0f }, { "vco2mix", 0.0f }, { "vcfcutoff", 0.8f } };

/** FM from the external source and the LFO, PWM, filter modulation, vibrato; pressure ramps come from the line. */
const ParameterSettings heavyModulation {
    { "vco1mix", 0.2f }, { "vco2mix", 0.8f }, { "VCO3MX", 0.2f }, { "vcfcutoff", 0.6f }, { "vcfresonance", 0.7f },
    { "vco1mod", 0.2f }, { "vco1modsource", 1.0f }, { "VCO3EXT", 1.0f }, { "vco2mod", 0.8f }, { "vco2modsource", 2.0f },
    { "vcfmoddepth", 0.9f }, { "vcfmodsource", 2.0f }, { "LFOWV", 1.0f }, { "lforate", 7.0f }, { "LFOINT", 0.5f },
    { "vibratoAmount", 0.6f }, { "vibratoRate", 6.0f }, { "PRESSUREDEST", 2.0f }, { "PRESSUREAMOUNT", 0.8f },
    { "V1MPressureTrim", 0.5f }, { "AmpPressureTrim", 0.3f }, { "LFORatePressureTrim", 0.7f }, { "VCO3LFOMODE", 1.0f },
    { "delayMix", 0.3f }, { "reverbLevel", 0.3f }
};

/** Every knob moves every block, each on its own course within a tenth of its range around the
    value it stood at before the first block, so that the line goes on sounding; the LFO wave
    toggles. Switches and selectors keep their settings: several of them silence the instrument
    (the arpeggiator without its keys, a filter mode, a mix at its centre). */
Automation automateEveryKnob()
{
    auto starts = std::make_shared<std::vector<float>>();

    return [starts] (juce::AudioProcessor& processor, int64_t block) {
        constexpr float swing = 0.05f;
        const auto& all = processor.getParameters();

        if (block == 0)
        {
            starts->clear();

            for (auto* parameter : all)
                starts->push_back (parameter->getValue());
        }

        for (int i = 0; i < all.size(); ++i)
        {
            if (all[i]->isDiscrete())
                continue;

            // A triangle from -swing to +swing, a step of 0.14 swings a block.
            const float phase = static_cast<float> ((block * 7 + i * 13) % 100) / 100.0f;
            const float offset = swing * (4.0f * std::abs (phase - 0.5f) - 1.0f);
            all[i]->setValueNotifyingHost (std::clamp ((*starts)[static_cast<size_t> (i)] + offset, 0.0f, 1.0f));
        }

        for (auto* parameter : all)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == "LFOWV")
                ranged->setValueNotifyingHost (block % 2 == 0 ? 0.0f : 1.0f);
    };
}

std::vector<Scenario> scenarios()
{
    ParameterSettings hardSync = audibleSaws;
    hardSync.insert (hardSync.end(), { { "vco1frequency", -24.0f }, { "vco2frequency", 24.0f }, { "oscsync", 1.0f },
                                       { "octaveSelect", 4.0f } });

    ParameterSettings fullChain = audibleSaws;
    fullChain.insert (fullChain.end(), { { "delayMix", 0.4f }, { "reverbLevel", 0.5f }, { "reverbDecay", 0.8f } });

    std::vector<Scenario> list {
        { "line", 48000.0, 256, audibleSaws, melodyLine (0.125, 0.75, true) },
        { "sustained-note", 48000.0, 256, audibleSaws, sustainedNote (48) },
        { "fast-line", 48000.0, 256, audibleSaws, melodyLine (0.03125, 0.9, false) },
        { "hard-sync-worst", 48000.0, 256, hardSync, sustainedNote (96) },
        { "modulated", 48000.0, 256, heavyModulation, melodyLine (0.25, 0.9, true) },
        { "full-chain", 48000.0, 256, fullChain, melodyLine (0.125, 0.75, true) },
    };

    // Arpeggiator at its fastest: "1/64" at 300 BPM, eight held keys in Random order.
    const ParameterSettings fastArp { { "vco1mix", 0.0f }, { "vcfcutoff", 0.8f }, { "arpSyncRate", 13.0f },
                                      { "arpMode", 5.0f }, { "arpState", 1.0f }, { "arpOctaves", 2.0f } };
    list.push_back ({ "arp-random-1/64", 48000.0, 256, fastArp, heldChord ({ 48, 51, 55, 58, 60, 63, 67, 70 }), {}, 300.0 });

    for (int block : { 16, 64, 512, 2048 })
        list.push_back ({ "automation-burst", 48000.0, block, audibleSaws, melodyLine (0.125, 0.75, true), automateEveryKnob() });

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        list.push_back ({ "idle", rate, 256, {}, silence() });

    // Panics with long tails in the delay and reverb, at the highest rate in small blocks.
    Scenario panics { "all-sound-off", 192000.0, 32, fullChain, withPanics (melodyLine (0.125, 0.75, true), 2.0) };
    panics.panicPeriodSeconds = 2.0;
    list.push_back (panics);

    // The silence after one note of the start-up patch, against an instance that never played.
    Scenario afterOneNote { "after-one-note", 48000.0, 256, {}, oneNote (48, 0.5) };
    afterOneNote.againstIdleSeconds = 40.0;
    afterOneNote.factoryPatch = "01 Big Saws.xml";
    list.push_back (afterOneNote);

    // A host project: eight instances at once, three kinds of patch, every one playing the line.
    Scenario project { "project-8", 48000.0, 256, {}, melodyLine (0.125, 0.75, true) };
    project.instances = 8;
    project.instanceSettings = { audibleSaws, fullChain, heavyModulation };
    list.push_back (project);

    return list;
}

//==============================================================================
void applySettings (juce::AudioProcessor& processor, const ParameterSettings& settings)
{
    for (const auto& [id, plain] : settings)
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (plain));
}

struct Result
{
    double audioSeconds = 0.0;
    double cpuSeconds = 0.0;
    long allocations = 0;
    float peak = 0.0f;
    /** Sum of the squared samples of the first instance's left channel, and their count. */
    double energy = 0.0;
    int64_t energySamples = 0;
    double instanceMegabytes = 0.0;
    double furtherInstanceMegabytes = 0.0;
};

/** Heap bytes in use, including the large blocks the allocator maps directly. */
double heapBytesInUse()
{
    const auto info = mallinfo2();
    return static_cast<double> (info.uordblks + info.hblkhd);
}

/** A processor as a host makes and prepares it, with its settings applied. */
std::unique_ptr<juce::AudioProcessor> makeInstance (const Scenario& scenario, const ParameterSettings& settings,
                                                    BenchPlayHead& playHead)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    if (scenario.hostTempo > 0.0)
        processor->setPlayHead (&playHead);

    processor->setPlayConfigDetails (0, numChannels, scenario.sampleRate, scenario.blockSize);
    processor->prepareToPlay (scenario.sampleRate, scenario.blockSize);

    if (scenario.factoryPatch != nullptr)
    {
        const auto file = juce::File (VYM_FACTORY_BANK_DIR).getChildFile (scenario.factoryPatch);

        if (auto* vym = dynamic_cast<WyxAudioProcessor*> (processor.get()); vym == nullptr || ! vym->loadPatchFile (file))
        {
            std::fprintf (stderr, "could not load %s\n", file.getFullPathName().toRawUTF8());
            std::exit (1);
        }
    }

    applySettings (*processor, settings);
    return processor;
}

const ParameterSettings& settingsOfInstance (const Scenario& scenario, int index)
{
    if (scenario.instanceSettings.empty())
        return scenario.settings;

    return scenario.instanceSettings[static_cast<size_t> (index) % scenario.instanceSettings.size()];
}

Result run (const Scenario& scenario, double seconds)
{
    BenchPlayHead playHead;

    if (scenario.hostTempo > 0.0)
    {
        playHead.info.setBpm (scenario.hostTempo);
        playHead.info.setIsPlaying (true);
    }

    Result result;
    std::vector<std::unique_ptr<juce::AudioProcessor>> processors;

    for (int i = 0; i < scenario.instances; ++i)
    {
        const double heapBefore = heapBytesInUse();
        processors.push_back (makeInstance (scenario, settingsOfInstance (scenario, i), playHead));
        const double megabytes = (heapBytesInUse() - heapBefore) / (1024.0 * 1024.0);

        if (i == 0)
            result.instanceMegabytes = megabytes;
        else
            result.furtherInstanceMegabytes += megabytes / (scenario.instances - 1);
    }

    juce::AudioBuffer<float> buffer (numChannels, scenario.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const auto totalSamples = static_cast<int64_t> (std::llround (seconds * scenario.sampleRate));
    std::clock_t cpuTicks = 0;

    allocationsWhileRendering = 0;

    for (int64_t blockStart = 0; blockStart < totalSamples; blockStart += scenario.blockSize)
    {
        midi.clear();
        scenario.midi (midi, blockStart, scenario.blockSize, scenario.sampleRate);
        playHead.info.setTimeInSamples (blockStart);

        for (auto& processor : processors)
        {
            buffer.clear();

            if (scenario.automation)
                scenario.automation (*processor, blockStart / scenario.blockSize);

            const auto start = std::clock();
            countingAllocations = true;
            processor->processBlock (buffer, midi);
            countingAllocations = false;
            cpuTicks += std::clock() - start;

            result.peak = std::max (result.peak, buffer.getMagnitude (0, scenario.blockSize));

            if (processor == processors.front())
            {
                const double rms = buffer.getRMSLevel (0, 0, scenario.blockSize);
                result.energy += rms * rms * scenario.blockSize;
                result.energySamples += scenario.blockSize;
            }
        }
    }

    for (auto& processor : processors)
    {
        processor->releaseResources();
        processor->setPlayHead (nullptr);
    }

    const auto blocks = (totalSamples + scenario.blockSize - 1) / scenario.blockSize;
    result.audioSeconds = static_cast<double> (blocks * scenario.blockSize) / scenario.sampleRate;
    result.cpuSeconds = static_cast<double> (cpuTicks) / CLOCKS_PER_SEC;
    result.allocations = allocationsWhileRendering.load();
    return result;
}

/** CPU time of this thread in nanoseconds: fine enough to time one block. */
int64_t threadNanoseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t> (t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct AgainstIdle
{
    Result played;              // the silence after the note
    double idleNanoseconds = 0.0;
    double playedTotal = 0.0;   // whole render, ns
    double idleTotal = 0.0;
    double quietFromSeconds = -1.0; // -1: the output never stayed below the bound
};

/** Renders the scenario in one instance and silence in another, taking turns block by block (the
    order alternating), and times each block of each. */
AgainstIdle runAgainstIdle (const Scenario& scenario)
{
    constexpr float quietLevel = 1.0e-6f;
    BenchPlayHead playHead;
    AgainstIdle result;
    const double heapBefore = heapBytesInUse();
    auto played = makeInstance (scenario, scenario.settings, playHead);
    result.played.instanceMegabytes = (heapBytesInUse() - heapBefore) / (1024.0 * 1024.0);
    auto idle = makeInstance (scenario, scenario.settings, playHead);

    juce::AudioBuffer<float> buffer (numChannels, scenario.blockSize);
    juce::MidiBuffer midi, noMidi;
    midi.ensureSize (4096);
    const auto blocks = static_cast<size_t> (std::ceil (scenario.againstIdleSeconds * scenario.sampleRate / scenario.blockSize));
    std::vector<int64_t> playedTimes (blocks), idleTimes (blocks);
    size_t quietFrom = 0;
    allocationsWhileRendering = 0;

    const auto timeBlock = [&] (juce::AudioProcessor& processor, juce::MidiBuffer& events) {
        buffer.clear();
        const auto start = threadNanoseconds();
        countingAllocations = true;
        processor.processBlock (buffer, events);
        countingAllocations = false;
        return threadNanoseconds() - start;
    };

    for (size_t block = 0; block < blocks; ++block)
    {
        midi.clear();
        scenario.midi (midi, static_cast<int64_t> (block) * scenario.blockSize, scenario.blockSize, scenario.sampleRate);

        if (block % 2 == 0)
            idleTimes[block] = timeBlock (*idle, noMidi);

        playedTimes[block] = timeBlock (*played, midi);
        const float peak = std::max (buffer.getMagnitude (0, 0, scenario.blockSize), buffer.getMagnitude (1, 0, scenario.blockSize));
        result.played.peak = std::max (result.played.peak, peak);
        quietFrom = peak >= quietLevel ? block + 1 : quietFrom;

        if (block % 2 != 0)
            idleTimes[block] = timeBlock (*idle, noMidi);
    }

    for (size_t block = 0; block < blocks; ++block)
    {
        result.playedTotal += static_cast<double> (playedTimes[block]);
        result.idleTotal += static_cast<double> (idleTimes[block]);

        if (block >= quietFrom)
        {
            result.played.cpuSeconds += static_cast<double> (playedTimes[block]) * 1.0e-9;
            result.idleNanoseconds += static_cast<double> (idleTimes[block]);
        }
    }

    if (quietFrom < blocks)
        result.quietFromSeconds = static_cast<double> (quietFrom * static_cast<size_t> (scenario.blockSize)) / scenario.sampleRate;

    result.played.audioSeconds = static_cast<double> ((blocks - std::min (quietFrom, blocks)) * static_cast<size_t> (scenario.blockSize)) / scenario.sampleRate;
    result.played.allocations = allocationsWhileRendering.load();
    played->releaseResources();
    idle->releaseResources();
    return result;
}

/** The value below which the given share (0 ... 1) of the times lie. */
double percentileOf (std::vector<int64_t> times, double share)
{
    if (times.empty())
        return 0.0;

    const auto index = static_cast<size_t> (share * static_cast<double> (times.size() - 1));
    std::nth_element (times.begin(), times.begin() + static_cast<std::ptrdiff_t> (index), times.end());
    return static_cast<double> (times[index]);
}

/** Times each block of a render with panics and reports, in microseconds and against the median
    block of the render: the blocks that hold a panic (their median and the worst), and the 99th
    percentile of the blocks from each panic to half a second after it beside that of all blocks.
    Single blocks of any scenario can take several times the median on a busy machine; the panic's
    own blocks are the ones that show what it costs. */
void runPanics (const Scenario& scenario, double seconds)
{
    BenchPlayHead playHead;
    auto processor = makeInstance (scenario, scenario.settings, playHead);
    juce::AudioBuffer<float> buffer (numChannels, scenario.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const auto blocks = static_cast<size_t> (std::ceil (seconds * scenario.sampleRate / scenario.blockSize));
    const auto period = static_cast<int64_t> (scenario.panicPeriodSeconds * scenario.sampleRate);
    std::vector<int64_t> all, holding, after;
    allocationsWhileRendering = 0;

    for (size_t block = 0; block < blocks; ++block)
    {
        const auto blockStart = static_cast<int64_t> (block) * scenario.blockSize;
        midi.clear();
        scenario.midi (midi, blockStart, scenario.blockSize, scenario.sampleRate);
        buffer.clear();
        const auto start = threadNanoseconds();
        countingAllocations = true;
        processor->processBlock (buffer, midi);
        countingAllocations = false;
        const auto time = threadNanoseconds() - start;
        all.push_back (time);

        // Samples from the last panic to the block's last sample.
        const auto sincePanic = (blockStart + scenario.blockSize - 1 + period / 2) % period;

        if (sincePanic < scenario.blockSize)
            holding.push_back (time);
        else if (sincePanic < static_cast<int64_t> (0.5 * scenario.sampleRate))
            after.push_back (time);
    }

    processor->releaseResources();
    const double median = percentileOf (all, 0.5);
    const double holdingMedian = percentileOf (holding, 0.5);
    const double holdingWorst = percentileOf (holding, 1.0);
    const double afterHigh = percentileOf (after, 0.99);
    const double allHigh = percentileOf (all, 0.99);
    std::printf ("%-28s median block %.1f us  blocks holding a panic (%zu): median %.1f us (%.1f x), worst %.1f us (%.1f x)"
                 "  99th percentile 0.5 s after a panic %.1f us (%.1f x), of all blocks %.1f us (%.1f x)  allocations %ld\n",
                 scenarioKey (scenario).c_str(), median * 1.0e-3, holding.size(), holdingMedian * 1.0e-3, holdingMedian / median,
                 holdingWorst * 1.0e-3, holdingWorst / median, afterHigh * 1.0e-3, afterHigh / median, allHigh * 1.0e-3,
                 allHigh / median, allocationsWhileRendering.load());
}

void reportAgainstIdle (const Scenario& scenario, const AgainstIdle& r)
{
    const double frames = r.played.audioSeconds * scenario.sampleRate;
    const double playedNs = frames > 0.0 ? r.played.cpuSeconds * 1.0e9 / frames : 0.0;
    const double idleNs = frames > 0.0 ? r.idleNanoseconds / frames : 0.0;
    std::printf ("%-28s realtime factor %7.1f  ns per sample %8.1f  allocations %ld  instance %.1f MB  idle ns per sample %.1f"
                 "  ratio to idle %.2f  quiet from %.2f s  whole render against idle %.2f  peak %.3f\n",
                 scenarioKey (scenario).c_str(), r.played.cpuSeconds > 0.0 ? r.played.audioSeconds / r.played.cpuSeconds : 0.0,
                 playedNs, r.played.allocations, r.played.instanceMegabytes, idleNs, idleNs > 0.0 ? playedNs / idleNs : 0.0,
                 r.quietFromSeconds, r.idleTotal > 0.0 ? r.playedTotal / r.idleTotal : 0.0, static_cast<double> (r.played.peak));
}

void report (const Scenario& scenario, const Result& r)
{
    const double frames = r.audioSeconds * scenario.sampleRate;
    std::printf ("%-28s realtime factor %7.1f  ns per sample %8.1f  allocations %ld  instance %.1f MB",
                 scenarioKey (scenario).c_str(), r.cpuSeconds > 0.0 ? r.audioSeconds / r.cpuSeconds : 0.0,
                 r.cpuSeconds * 1.0e9 / frames, r.allocations, r.instanceMegabytes);

    if (scenario.instances > 1)
        std::printf ("  further instances %.1f MB each  ns per sample and instance %.1f",
                     r.furtherInstanceMegabytes, r.cpuSeconds * 1.0e9 / (frames * scenario.instances));

    const double meanSquare = r.energySamples > 0 ? r.energy / static_cast<double> (r.energySamples) : 0.0;
    std::printf ("  peak %.3f  level %.1f dBFS\n", static_cast<double> (r.peak), 10.0 * std::log10 (meanSquare + 1.0e-30));
}

/** Heap added by a first and then a second instance at 48 kHz, both alive at the end. */
void reportMemory()
{
    const Scenario plain { "memory", 48000.0, 256, {}, silence() };
    BenchPlayHead playHead;
    std::vector<std::unique_ptr<juce::AudioProcessor>> processors;

    for (const char* which : { "first", "second" })
    {
        const double heapBefore = heapBytesInUse();
        processors.push_back (makeInstance (plain, {}, playHead));
        std::printf ("%s instance at 48 kHz: %.2f MB\n", which, (heapBytesInUse() - heapBefore) / (1024.0 * 1024.0));
    }
}

bool parseSeconds (const char* text, double& seconds)
{
    char* end = nullptr;
    seconds = std::strtod (text, &end);
    return end != text && *end == '\0' && std::isfinite (seconds) && seconds > 0.0;
}

} // namespace

int main (int argc, char** argv)
{
    const std::string first = argc > 1 ? argv[1] : "";

    if (argc == 2 && first == "--list")
    {
        for (const auto& scenario : scenarios())
            std::printf ("%s\n", scenarioKey (scenario).c_str());

        return 0;
    }

    double seconds = defaultSeconds;
    const std::string only = argc > 2 ? argv[2] : "";
    const bool memoryOnly = argc == 2 && first == "--memory";

    if (! memoryOnly && (argc > 3 || (argc > 1 && ! parseSeconds (argv[1], seconds))))
    {
        std::fprintf (stderr, "usage: %s [seconds of audio per scenario, default %.0f] [scenario name or key]\n"
                              "       %s --list | --memory\n", argv[0], defaultSeconds, argv[0]);
        return 2;
    }

    const vym::test::TestEnvironment environment;
    const juce::ScopedJuceInitialiser_GUI juce;

    if (memoryOnly)
    {
        reportMemory();
        return 0;
    }

    long totalAllocations = 0;

    for (const auto& scenario : scenarios())
    {
        if (! only.empty() && only != scenario.name && only != scenarioKey (scenario))
            continue;

        if (scenario.panicPeriodSeconds > 0.0)
        {
            runPanics (scenario, seconds);
            totalAllocations += allocationsWhileRendering.load();
            continue;
        }

        if (scenario.againstIdleSeconds > 0.0)
        {
            const auto result = runAgainstIdle (scenario);
            reportAgainstIdle (scenario, result);
            totalAllocations += result.played.allocations;
            continue;
        }

        const auto result = run (scenario, seconds);
        report (scenario, result);
        totalAllocations += result.allocations;
    }

    return totalAllocations == 0 ? 0 : 1;
}
