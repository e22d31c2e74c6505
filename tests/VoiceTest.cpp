// The voice played headless: pitch, glide, note start, mixer, sync, filter,
// amplifier and robustness, measured on its output.

#include "VoiceRig.h"

#include "core/SimpleParam.h"
#include "core/WyxAudioProcessor.h"
#include "engine/NoiseSource.h"
#include "engine/PolyBlep.h"
#include "engine/Rand15.h"
#include "engine/WaveShapeBank.h"
#include "engine/wyxvoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

using namespace vym::test;

namespace
{
    // Every expected output level below is scaled by this amplifier level, together with
    // frequencyGain at the tone's pitch.
    constexpr double ampLevel = voiceLevel;

    // Picks the oscillator's own frequency control, which takes a semitone offset; anything other
    // than vco1 or vco2 falls through to VCO3.
    SimpleParam* frequencyParam (VoiceRig& rig, Source source)
    {
        return source == Source::vco1 ? rig.voice->vco1FrequencyParam
             : source == Source::vco2 ? rig.voice->vco2FrequencyParam
                                      : rig.voice->vco3FrequencyParam;
    }
} // namespace

//==============================================================================
TEST (VoiceTest, OscillatorPitchFollowsNoteTuneOctaveAndTolerances)
{
    // One row per measured pitch: the oscillator is soloed, then its semitone offset, global tune,
    // octave and modulation are set before the note is played.
    struct Case
    {
        Source source;
        int note;
        float semitones;
        float tune;
        int octave;
        float modulation; // the oscillator's modulation knob (0.5: none)
        double expectedHz;
        double toleranceHz;
    };

    // VCO1 carries up to +0.01 Hz of random offset and VCO2 up to -0.01 Hz; above note 24
    // both are stretched by their high-register tolerances, below it they are equally tempered.
    const Case cases[] = {
        { Source::vco1, 69, 0.0f, 440.0f, 2, 0.5f, 439.368, 0.01 },
        { Source::vco2, 69, 0.0f, 440.0f, 2, 0.5f, 439.942, 0.01 },
        { Source::vco3, 69, 0.0f, 440.0f, 2, 0.5f, 440.0, 0.005 },
        { Source::vco1, 24, 0.0f, 440.0f, 2, 0.5f, 32.708, 0.01 },
        { Source::vco1, 12, 12.0f, 440.0f, 2, 0.5f, 32.708, 0.01 },
        { Source::vco2, 12, 0.0f, 440.0f, 2, 0.5f, 16.347, 0.01 },
        { Source::vco1, 69, 0.0f, 430.0f, 2, 0.5f, 429.386, 0.01 },
        { Source::vco3, 69, 0.0f, 450.0f, 2, 0.5f, 450.0, 0.005 },
        { Source::vco1, 20, 0.0f, 440.0f, 3, 0.5f, 51.918, 0.01 },
        { Source::vco3, 45, 0.0f, 440.0f, 4, 0.5f, 440.0, 0.005 },
        { Source::vco3, 57, 0.0f, 440.0f, 0, 0.5f, 55.0, 0.005 },
        { Source::vco3, 69, -7.0f, 440.0f, 2, 0.5f, 293.665, 0.005 },
        // Full-left modulation: frequency modulation by 0.98^2.5 octave per unit of the
        // oscillator's envelope (1 for VCO1, 2 for VCO2), which sits at 1 during the sustain.
        { Source::vco1, 57, 0.0f, 440.0f, 2, 0.0f, 219.760 * std::pow (2.0, std::pow (0.98, 2.5)), 0.05 },
        { Source::vco2, 57, 0.0f, 440.0f, 2, 0.0f, 219.885 * std::pow (2.0, std::pow (0.98, 2.5)), 0.05 },
    };

    // A fresh rig per case reseeds Rand15 to 4711 in its constructor, so the random offsets of
    // VCO1 and VCO2 are the same in every run and the expected frequencies can be fixed to three
    // decimals.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "source " << static_cast<int> (c.source) << ", note " << c.note
                                         << ", semitones " << c.semitones << ", tune " << c.tune << ", octave " << c.octave);
        VoiceRig rig;
        solo (rig, c.source);
        // The offset is in semitones: note 12 with +12 lands on the same 32.708 Hz as note 24
        // without offset.
        rig.set (frequencyParam (rig, c.source), c.semitones);
        rig.set (rig.voice->globalTuneParam, c.tune);
        // Octave 2 leaves the note as played, and each step is 12 semitones: note 45 at octave 4
        // sounds like note 69 (440 Hz), and note 57 at octave 0 sounds like note 33 (55 Hz).
        rig.set (rig.voice->octaveParam, static_cast<float> (c.octave));
        // VCO3 rows set VCO1's modulation, always to 0.5 (none), so it has no effect on them.
        rig.set (c.source == Source::vco2 ? rig.voice->vco2ModulationParam : rig.voice->vco1ModulationParam, c.modulation);

        rig.voice->noteOn (c.note, 100, 0);
        // The first 0.3 s are thrown away so the envelope and the parameter smoothing have settled
        // before the 1 s measurement.
        rig.render (0.3);
        const auto out = rig.render (1.0);

        // crossingFrequency averages over the whole second, so the 0.01 Hz tolerance only covers
        // VCO1's and VCO2's random offsets.
        EXPECT_NEAR (crossingFrequency (out, rig.rate), c.expectedHz, c.toleranceHz);
    }
}

//==============================================================================
TEST (VoiceTest, GlideIsALinearRampOfTheGlideTimeAlsoAfterARateChange)
{
    struct Case
    {
        double setupRate; // rate while the glide time is set
        double playRate;  // rate the voice is then moved to
    };

    // The glide time is set at one rate and played at another, so a time stored in samples at the
    // setup rate would show up as a glide of the wrong length.
    const Case cases[] = { { 48000.0, 48000.0 }, { 44100.0, 96000.0 }, { 96000.0, 22050.0 } };
    const double glideSeconds = 0.1;
    // Note 48 is about 130.81 Hz and note 60 about 261.63 Hz, one octave up.
    const double from = 440.0 * std::pow (2.0, (48 - 69) / 12.0);
    const double to = 440.0 * std::pow (2.0, (60 - 69) / 12.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "set at " << c.setupRate << " Hz, played at " << c.playRate << " Hz");
        VoiceRig rig (c.setupRate);
        solo (rig, Source::vco3);
        rig.set (rig.voice->globalPortamentoParam, static_cast<float> (glideSeconds));
        // setRate also resets the voice, so the glide time must survive a reset as well as the
        // change of rate.
        rig.setRate (c.playRate);

        rig.voice->noteOn (48, 100, 0);
        rig.render (0.4);
        rig.voice->noteOn (60, 100, 0);
        // The output starts at the second noteOn, so every time below is measured from the start
        // of the glide.
        const auto out = rig.render (0.4);

        // Instantaneous frequency from the spacing of the rising zero crossings.
        const auto times = risingCrossings (out, rig.rate);
        // Each pair of neighbouring crossings gives one point: the time halfway between them, and
        // the reciprocal of their spacing as the frequency.
        std::vector<double> t, f;

        for (size_t i = 1; i < times.size(); ++i)
        {
            t.push_back (0.5 * (times[i] + times[i - 1]));
            f.push_back (1.0 / (times[i] - times[i - 1]));
        }

        // At 130 Hz or more, 0.4 s holds over 50 periods; fewer than 21 points means the tone is
        // missing.
        ASSERT_GT (t.size(), 20u);

        // Inside the glide (it lasts 1 to 1.36 times the glide time) the frequency is a straight line.
        double st = 0, sf = 0, stt = 0, stf = 0, n = 0;

        // Only points between 10 % and 90 % of the glide time enter the fit, which leaves out the
        // start and the end of the ramp.
        for (size_t i = 0; i < t.size(); ++i)
        {
            if (t[i] < 0.1 * glideSeconds || t[i] > 0.9 * glideSeconds)
                continue;

            // These are the sums for a least-squares line: Σt, Σf, Σt², Σtf and the count.
            st += t[i], sf += f[i], stt += t[i] * t[i], stf += t[i] * f[i], n += 1;
        }

        // Least-squares slope, (nΣtf − ΣtΣf) / (nΣt² − (Σt)²), in Hz per second.
        const double slope = (n * stf - st * sf) / (n * stt - st * st);
        // The intercept is the fitted frequency at t = 0, which must be the old note.
        const double intercept = (sf - slope * st) / n;
        // The time the fitted line needs to cover the 130.8 Hz between the notes: a slope of 1308
        // Hz/s gives 0.1 s.
        const double duration = (to - from) / slope;

        EXPECT_NEAR (intercept, from, from * 0.02);
        EXPECT_GE (duration, glideSeconds * 0.98);
        // Allowed range of the glide's length: 1 to 1.36 times the glide time, each with 2 %
        // slack.
        EXPECT_LE (duration, glideSeconds * 1.36 * 1.02);

        for (size_t i = 0; i < t.size(); ++i)
        {
            if (t[i] > 0.1 * glideSeconds && t[i] < 0.9 * glideSeconds)
            {
                // The tolerance is 1 % of the target, about 2.6 Hz.
                EXPECT_NEAR (f[i], intercept + slope * t[i], to * 0.01) << "at " << t[i] << " s";
            }

            // Beyond 0.14 s, past the longest allowed glide of 0.136 s, the pitch must sit on the
            // new note within 0.2 %.
            if (t[i] > 1.4 * glideSeconds)
            {
                EXPECT_NEAR (f[i], to, to * 0.002) << "at " << t[i] << " s";
            }
        }
    }
}

TEST (VoiceTest, Vco1AndVco2GlideAsHeardOverTheirOwnLengths)
{
    struct Case
    {
        const char* name;
        Source source;
        float vco2Portamento;
        double shortest, longest;  // the glide's length: 1 to 1.36 times its time
    };

    // Global Portamento 0.1 s; VCO2's own control adds (x - 0.5)^3 x 20 s.
    const Case cases[] = {
        { "VCO1", Source::vco1, 0.5f, 0.1, 0.136 },
        { "VCO2", Source::vco2, 0.5f, 0.1, 0.136 },
        { "VCO2 slower", Source::vco2, 0.8f, 0.64, 0.64 * 1.36 },
        { "VCO2 without glide", Source::vco2, 0.1f, 0.0, 0.0 },
    };

    // Each case runs a fresh rig; the 1.2 s before the second note lets the slow VCO2 glide of a
    // previous note settle as well.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceRig rig;
        solo (rig, c.source);
        rig.set (rig.voice->globalPortamentoParam, 0.1f);
        // With 0.8, VCO2 adds (0.3)³ × 20 = 0.54 s to the global 0.1 s, giving 0.64 s; with 0.1 it
        // adds −1.28 s, and the expected length of 0 shows that such a sum means no glide.
        rig.set (rig.voice->vco2PortamentoParam, c.vco2Portamento);
        rig.voice->noteOn (48, 100, 0);
        // frequencyTrack yields (time, frequency) pairs, read below through first and second.
        const auto before = frequencyTrack (rig.render (1.2), rig.rate);
        rig.voice->noteOn (60, 100, 0);
        const auto track = frequencyTrack (rig.render (1.3), rig.rate);
        ASSERT_GT (track.size(), 100u);

        // The last periods before and after the second note stand for the two pitches; notes 48
        // and 60 are an octave apart.
        const double from = before.back().second, to = track.back().second;
        EXPECT_NEAR (to / from, 2.0, 0.02) << "an octave up";

        // Arrival: the first period from which on the pitch stays within 0.5 % of the new note.
        double arrival = 0.0;
        // arrival ends as the time of the last period more than 0.5 % off the new note; it stays 0
        // when no period was off, as in the case without glide.
        for (const auto& [t, f] : track)
            if (std::abs (f - to) > 0.005 * to)
                arrival = t;

        // 5 % and 5 ms of slack around the allowed glide length, so the case without glide passes
        // only with arrival at 0.
        EXPECT_GE (arrival, c.shortest * 0.95 - 0.005);
        EXPECT_LE (arrival, c.longest * 1.05 + 0.005);

        // On the way the pitch only rises, from the old note.
        if (c.longest > 0.0)
        {
            // The first period may have moved less than 15 % of the way, so the glide starts from
            // the old note and not from the new one.
            EXPECT_LT (track.front().second, from + 0.15 * (to - from)) << "the first period still near the old note";
            // Each period may drop at most 0.5 % below the one before, so measuring jitter is
            // allowed but the glide may not fall back.
            for (size_t i = 1; i < track.size(); ++i)
                EXPECT_GE (track[i].second, track[i - 1].second * 0.995) << "at " << track[i].first << " s";

            // Halfway through the shortest length, a linear glide of 1 time is 50 % of the way and
            // one of 1.36 times about 37 %; the 25 % to 55 % window admits both.
            const double half = frequencyAt (track, 0.5 * c.shortest);
            EXPECT_GT (half, from + 0.25 * (to - from));
            EXPECT_LT (half, from + 0.55 * (to - from));
        }
    }
}

// The same overlapping pair of notes is played in both modes, and only the level just after the
// second key differs.
TEST (VoiceTest, AnOverlappingNoteRetriggersTheEnvelopeInMonoButNotInLegato)
{
    for (const bool legato : { false, true })
    {
        SCOPED_TRACE (legato ? "Legato" : "Mono");
        VoiceRig rig;
        solo (rig, Source::vco3);
        // A short decay to sustain 0.5 keeps the held level well below the peak, so a fresh attack
        // shows up as a large rise.
        rig.set (rig.voice->env1DecayParam, 0.05f);
        rig.set (rig.voice->env1SustainParam, 0.5f);
        rig.voice->setLegato (legato);
        rig.voice->noteOn (57, 100, 0);
        const auto first = rig.render (0.5);
        // Reference level over the last 0.1 s of the held first note.
        const double sustained = rms (first, rig.samples (0.4));

        // A second key while the first is still down.
        rig.voice->noteOn (64, 100, 0);
        const auto second = rig.render (0.05);
        // Level 5 ms to 20 ms after the second key, inside the new attack and decay when the
        // envelope restarts.
        const double after = rms (second, rig.samples (0.005), rig.samples (0.02));

        // Legato keeps the envelope running, so the level stays within 10 %; mono must rise more
        // than four times above the sustained level.
        if (legato)
            EXPECT_NEAR (after / sustained, 1.0, 0.1);
        else
            EXPECT_GT (after / sustained, 4.0);
    }
}

// Portamento keeps the rig's default, and the new note must not glide.
TEST (VoiceTest, WithoutGlideANewNoteSoundsAtOnce)
{
    VoiceRig rig;
    solo (rig, Source::vco3);
    rig.voice->noteOn (48, 100, 0);
    rig.render (0.2);
    rig.voice->noteOn (72, 100, 0);
    const auto out = rig.render (0.05);
    const auto times = risingCrossings (out, rig.rate);

    ASSERT_GE (times.size(), 3u);
    // Note 72 is 523.25 Hz; the period between the second and third crossings lies within the
    // first few milliseconds of the new note, and 1 Hz of tolerance rules out any glide.
    EXPECT_NEAR (1.0 / (times[2] - times[1]), 523.25, 1.0);
}

//==============================================================================
TEST (VoiceTest, NoteStartsAtItsSampleOffset)
{
    // The amplifier envelope first runs a 1 ms ramp plus the offset, so the first sound
    // comes 49 samples after the offset at 48 kHz.
    for (const int offset : { 0, 1, 5, 64, 300 })
    {
        SCOPED_TRACE (testing::Message() << "offset " << offset);
        VoiceRig rig;
        solo (rig, Source::vco1);
        // The third argument delays the note by that many samples from the next rendered sample.
        rig.voice->noteOn (69, 100, offset);
        const auto out = rig.render (0.05);

        // With offset 300 the first nonzero sample is index 349.
        EXPECT_EQ (firstNonZero (out), static_cast<size_t> (49 + offset));
    }
}

// Notes 45 and 81 are 110 Hz and 880 Hz, three octaves apart, so the switch is plain in the
// crossing spacing.
TEST (VoiceTest, PitchChangesAtTheSampleOffsetOfALegatoNote)
{
    VoiceRig rig;
    solo (rig, Source::vco1);
    rig.voice->setLegato (true);
    rig.voice->noteOn (45, 100, 0);
    rig.render (0.2);

    // 2400 samples is 50 ms at 48 kHz, well inside the 0.1 s render.
    const size_t offset = 2400;
    rig.voice->noteOn (81, 100, static_cast<int32_t> (offset));
    const auto out = rig.render (0.1);
    const auto times = risingCrossings (out, rig.rate);
    const double switchTime = static_cast<double> (offset) / rig.rate;
    const double lowPeriod = 1.0 / 110.0, highPeriod = 1.0 / 880.0;

    ASSERT_GT (times.size(), 10u);

    for (size_t i = 1; i < times.size(); ++i)
    {
        const double period = times[i] - times[i - 1];

        // Periods that end before the switch must still be the low note.
        if (times[i] < switchTime)
        {
            EXPECT_NEAR (period, lowPeriod, lowPeriod * 0.01) << "crossing at " << times[i];
        }
        else if (times[i - 1] > switchTime + 2.0 / rig.rate)
        {
            // 1 % of tolerance also covers VCO1's small high-register stretch, about 0.14 % at 440
            // Hz.
            EXPECT_NEAR (period, highPeriod, highPeriod * 0.01) << "crossing at " << times[i];
        }
    }
}

//==============================================================================
TEST (VoiceTest, MixerKnobsSetTheLevelsOfRampPulseVco3AndNoise)
{
    struct Case
    {
        float vco1Mix, vco2Mix, vco3Mix;
        double waveRms; // RMS of the selected waves at full level, before the voice's gains
        double tolerance = 0.05;
    };

    // A ramp from −1 to +1 has an RMS of 1/√3 ≈ 0.577, and a sine of peak 1 has 1/√2.
    const double rampRms = 1.0 / std::sqrt (3.0);
    const double sineRms = 1.0 / std::sqrt (2.0);
    // A negative waveRms marks the noise case, whose reference is measured from the same ring the
    // voice reads.
    const double noiseRms = -1.0; // measured from the noise ring

    // Each mix knob is silent at 0.5, a full ramp at 0 and a full square at 1, and the level
    // scales linearly between those; VCO3 gives its sine at 0 and noise at 1.
    const Case cases[] = {
        { 0.5f, 0.5f, 0.5f, 0.0 },          // every knob at its middle: silence
        { 0.0f, 0.5f, 0.5f, rampRms },      // VCO1 ramp
        { 0.25f, 0.5f, 0.5f, rampRms / 2 }, // VCO1 ramp at half level
        { 1.0f, 0.5f, 0.5f, 1.0 },          // VCO1 square: +1 and -1
        { 0.75f, 0.5f, 0.5f, 0.5 },         // VCO1 square at half level
        { 0.5f, 0.0f, 0.5f, rampRms },      // VCO2 ramp
        { 0.5f, 1.0f, 0.5f, 1.0 },          // VCO2 square
        { 0.5f, 0.5f, 0.0f, sineRms },      // VCO3 sine
        { 0.5f, 0.5f, 1.0f, noiseRms, 0.15 }, // noise, whose top octave the open filter lowers
    };

    // A fixed seed makes the ring identical in every run, and the RMS of its pink samples is the
    // reference for the noise case.
    NoiseSource noise (1234u);
    Signal pink (noise.getPinkRing(), noise.getPinkRing() + NoiseSource::ringSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mix " << c.vco1Mix << ", " << c.vco2Mix << ", " << c.vco3Mix);
        VoiceRig rig;
        rig.voice->setNoiseReader (noise.makeReader());
        rig.set (rig.voice->vco1MixParam, c.vco1Mix);
        rig.set (rig.voice->vco2MixParam, c.vco2Mix);
        rig.set (rig.voice->vco3MixParam, c.vco3Mix);
        rig.voice->noteOn (69, 100, 0);
        rig.render (0.2);
        const auto out = rig.render (0.5);

        const double wave = c.waveRms < 0.0 ? rms (pink) : c.waveRms;
        // frequencyGain(440) = 1 − sin(440 / 11500 · π/2) ≈ 0.940, so the full ramp is expected at
        // 0.5 × 0.940 × 0.577 ≈ 0.271.
        const double expected = ampLevel * frequencyGain (440.0) * wave;

        // The exact comparison holds only for the silent row, whose waveRms is written as 0.0.
        if (expected == 0.0)
        {
            EXPECT_LT (rms (out), 1.0e-9);
        }
        else
        {
            EXPECT_NEAR (rms (out), expected, expected * c.tolerance);
        }
    }
}

// Each oscillator is set to its square by a mix of 1, and the share of samples above zero measures
// the pulse width.
TEST (VoiceTest, PulseWidthAndModulationSetTheDutyCycle)
{
    struct Case
    {
        Source source;
        float pulseWidth;
        float modulation;
        double highShare; // share of each cycle above 0
    };

    // VCO1 is high for the pulse width (plus its tolerance +0.00073), VCO2 for the rest of the
    // cycle (its tolerance is -0.0016). Full-right modulation widens by 0.49 times the envelope.
    const Case cases[] = {
        { Source::vco1, 0.25f, 0.5f, 0.2507 },
        { Source::vco1, 0.5f, 0.5f, 0.5007 },
        { Source::vco1, 0.8f, 0.5f, 0.8007 },
        { Source::vco2, 0.25f, 0.5f, 1.0 - 0.2484 },
        { Source::vco2, 0.8f, 0.5f, 1.0 - 0.7984 },
        { Source::vco1, 0.3f, 1.0f, 0.7907 },
        { Source::vco2, 0.3f, 1.0f, 1.0 - 0.7884 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "source " << static_cast<int> (c.source) << ", width " << c.pulseWidth
                                         << ", modulation " << c.modulation);
        VoiceRig rig;
        const bool first = c.source == Source::vco1;
        rig.set (first ? rig.voice->vco1MixParam : rig.voice->vco2MixParam, 1.0f);
        rig.set (first ? rig.voice->vco1PulseWidthParam : rig.voice->vco2PulseWidthParam, c.pulseWidth);
        // Full-right modulation with the envelope at its sustain of 1 gives VCO1 a width of 0.3 +
        // 0.49 + 0.0007 = 0.7907.
        rig.set (first ? rig.voice->vco1ModulationParam : rig.voice->vco2ModulationParam, c.modulation);
        rig.voice->noteOn (69, 100, 0);
        rig.render (0.3);
        const auto out = rig.render (1.0);

        // dutyCycle is the share of samples above zero, checked to within 0.005.
        EXPECT_NEAR (dutyCycle (out), c.highShare, 0.005);
    }
}

//==============================================================================
TEST (VoiceTest, HardSyncRepeatsVco2AtThePeriodOfVco1)
{
    struct Case
    {
        bool sync;
        float vco2Semitones;
        float vco2Mix;
        // 48000 / 219.76 ≈ 218.4 samples and 48000 / 329.5 ≈ 145.7 samples.
        double expectedPeriodSamples;
    };

    // Note 57: VCO1 at 219.76 Hz (218.4 samples at 48 kHz); VCO2 7 semitones up at 329.5 Hz (145.7).
    const Case cases[] = {
        { true, 7.0f, 0.0f, 218.4 },
        { true, 7.0f, 1.0f, 218.4 },
        { true, 12.3f, 0.0f, 218.4 },
        { true, 17.0f, 1.0f, 218.4 },
        { false, 7.0f, 0.0f, 145.7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "sync " << c.sync << ", VCO2 +" << c.vco2Semitones << ", mix " << c.vco2Mix);
        VoiceRig rig;
        // VCO1 and VCO3 keep their silent mix of 0.5, so only VCO2 is heard, as a ramp (0) or a
        // square (1).
        rig.set (rig.voice->vco2MixParam, c.vco2Mix);
        rig.set (rig.voice->vco2FrequencyParam, c.vco2Semitones);
        rig.set (rig.voice->vcoSyncParam, c.sync ? 1.0f : 0.0f);
        rig.voice->noteOn (57, 100, 0);
        rig.render (0.2);
        const auto out = rig.render (0.2);

        // The lag search from 60 to 300 samples holds both the synced and the free period; VCO2 at
        // +12.3 semitones is no whole multiple of VCO1, so only sync explains a 218-sample period.
        const auto period = static_cast<double> (autocorrelationPeriod (out, 60, 300));
        EXPECT_NEAR (period, c.expectedPeriodSamples, 1.0);
    }
}

TEST (VoiceTest, SyncPhaseFoldingTakesWholeCyclesLikeRepeatedSubtraction)
{
    // The reference subtracts while the phase is above 1.0, so 1.0 stays 1.0 with no cycles, 2.0
    // becomes 1.0 with one cycle and 7.75 becomes 0.75 with seven.
    for (const double phase : { 0.0, 0.3, 1.0, 1.0000001, 2.0, 2.5, 7.75, 12345.678 })
    {
        double naive = phase;
        int64_t cycles = 0;

        while (naive > 1.0)
        {
            naive -= 1.0;
            ++cycles;
        }

        const auto folded = PolyBlep::foldPhase (phase);
        // foldPhase must give the same remainder and the same whole-cycle count as the loop, for
        // the exact value 1.0 as well as for the one just above it.
        EXPECT_DOUBLE_EQ (folded.phase, naive) << phase;
        EXPECT_EQ (folded.wholeCycles, cycles) << phase;
    }

    // A ratio far beyond any note pair still folds at once.
    const auto huge = PolyBlep::foldPhase (0.75 * 1.0e9);
    EXPECT_GT (huge.phase, 0.0);
    EXPECT_LE (huge.phase, 1.0);
}

//==============================================================================
TEST (VoiceTest, FilterModesShapeASineAsTheirResponsesPredict)
{
    // bandPassWithHighMode combines the band-pass switch with the mode knob at high-pass; it is
    // expected to give the same 0.45 as plain band-pass.
    enum class Mode { lowPass, highPass, notch, bandPass, bandPassWithHighMode };

    struct Case
    {
        double rate;
        Mode mode;
        double cornerHz; // 0: knob fully open
        float resonance;
        int toneNote;    // VCO3 sine: 45 = 110 Hz, 69 = 440 Hz, 93 = 1760 Hz
        double expectedGain;
        // Worked example: low-pass at a quarter of the corner gives 1 / √((1 − 1/16)² + (2.222 /
        // 4)²) ≈ 0.918; the notch row at 110 Hz expects 0.430, half of the (1 − 1/16) / √1.1875 ≈
        // 0.860 of a two-pole notch.
        double tolerance; // relative, or absolute when expectedGain is 0
    };

    // Two-pole state-variable responses at a quarter, one and four times the corner,
    // damping 1 / 0.45 without resonance; full resonance at 440 Hz gives a peak of 8.95.
    const Case cases[] = {
        { 48000.0, Mode::lowPass, 440.0, 0.0f, 45, 0.918, 0.04 },
        { 48000.0, Mode::lowPass, 440.0, 0.0f, 93, 0.0573, 0.1 },
        { 48000.0, Mode::highPass, 440.0, 0.0f, 45, 0.0574, 0.1 },
        { 48000.0, Mode::highPass, 440.0, 0.0f, 93, 0.917, 0.04 },
        { 48000.0, Mode::notch, 440.0, 0.0f, 69, 0.0, 0.01 },
        { 48000.0, Mode::notch, 440.0, 0.0f, 45, 0.430, 0.05 },
        { 48000.0, Mode::bandPass, 440.0, 0.0f, 69, 0.45, 0.04 },
        { 48000.0, Mode::bandPassWithHighMode, 440.0, 0.0f, 69, 0.45, 0.04 },
        { 48000.0, Mode::lowPass, 440.0, 1.0f, 69, 8.95, 0.1 },
        { 44100.0, Mode::lowPass, 440.0, 0.0f, 93, 0.0573, 0.1 },
        // At low rates the open filter stays stable and passes the tone, even at full resonance.
        { 16000.0, Mode::lowPass, 0.0, 1.0f, 69, 1.0, 0.08 },
        { 8000.0, Mode::lowPass, 0.0, 1.0f, 69, 1.0, 0.08 },
        { 22050.0, Mode::lowPass, 0.0, 1.0f, 69, 1.0, 0.08 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rate << ", mode " << static_cast<int> (c.mode) << ", corner "
                                         << c.cornerHz << ", resonance " << c.resonance << ", note " << c.toneNote);
        VoiceRig rig (c.rate);
        solo (rig, Source::vco3);
        // cutoffKnobFor(440) = √(√(400 / 21960) + 0.0056208) ≈ 0.375; a corner of 0 leaves the
        // knob fully open at 1.
        rig.set (rig.voice->filterCutoffParam, c.cornerHz > 0.0 ? cutoffKnobFor (c.cornerHz) : 1.0f);
        rig.set (rig.voice->filterResonanceParam, c.resonance);
        // The mode knob selects low-pass at 0, notch at 0.5 and high-pass at 1.
        rig.set (rig.voice->filterModeParam, c.mode == Mode::highPass || c.mode == Mode::bandPassWithHighMode ? 1.0f
                                           : c.mode == Mode::notch ? 0.5f : 0.0f);
        rig.set (rig.voice->bandpassParam, c.mode == Mode::bandPass || c.mode == Mode::bandPassWithHighMode ? 1.0f : 0.0f);
        rig.voice->noteOn (c.toneNote, 100, 0);
        rig.render (0.3);
        const auto left = rig.render (0.5);

        const double toneHz = 440.0 * std::pow (2.0, (c.toneNote - 69) / 12.0);
        // The VCO3 sine arrives with an RMS of ampLevel × frequencyGain / √2; at 1760 Hz
        // frequencyGain is about 0.762, so the gain is measured relative to the filter's input.
        const double input = ampLevel * frequencyGain (toneHz) / std::sqrt (2.0);
        const double gain = rms (left) / input;

        // The notch's expected gain of 0 is checked against an absolute bound, because a relative
        // tolerance of 0 would be meaningless.
        if (c.expectedGain == 0.0)
        {
            EXPECT_LT (gain, c.tolerance);
        }
        else
        {
            EXPECT_NEAR (gain, c.expectedGain, c.expectedGain * c.tolerance);
        }
    }
}

TEST (VoiceTest, LeftAndRightFilterInstancesAgreeOnceTheCutoffSettles)
{
    VoiceRig rig;
    solo (rig, Source::vco1);
    rig.set (rig.voice->filterCutoffParam, cutoffKnobFor (800.0));
    rig.set (rig.voice->filterResonanceParam, 0.7f);
    rig.voice->noteOn (57, 100, 0);
    rig.render (0.3);

    // Calling process directly captures both channels of each sample, which render returns only
    // one at a time.
    for (size_t i = 0; i < 2000; ++i)
    {
        double left = 0.0, right = 0.0;
        rig.voice->process (&left, &right);
        ASSERT_NEAR (left, right, 1.0e-6) << "sample " << i;
    }
}

//==============================================================================
namespace
{
    /** Time in seconds at which the 11-cycle windowed RMS of a 440 Hz tone first reaches level,
        interpolated between window centres. */
    double timeToLevel (const Signal& out, double rate, double level, bool falling)
    {
        // Eleven cycles of 440 Hz: 1200 samples at 48 kHz.
        const auto window = static_cast<size_t> (rate * 11.0 / 440.0);
        const auto levels = windowedRms (out, window);

        for (size_t i = 1; i < levels.size(); ++i)
        {
            const bool reached = falling ? levels[i] <= level : levels[i] >= level;

            if (reached)
            {
                const double fraction = (level - levels[i - 1]) / (levels[i] - levels[i - 1]);
                // levels[i] is treated as the window from i × window, centred half a window later;
                // crossing halfway between windows 3 and 4 at 48 kHz gives (3 + 0.5 + 0.5) × 0.025
                // = 0.1 s.
                return (static_cast<double> (i - 1) + fraction + 0.5) * static_cast<double> (window) / rate;
            }
        }

        // −1 when the level is never reached, which fails any EXPECT_NEAR against a positive time.
        return -1.0;
    }
}

TEST (VoiceTest, AmplifierFollowsTheAttackOfEnvelope1AlsoAfterARateChange)
{
    // Attack 0.1 with its tolerance (-0.0047) is a time constant of 0.2117 s aiming at 1.05; the
    // output, the level to the fourth power, is at half its sustain after 1.6136 time constants.
    const double expected = 0.001 + 1.6136 * ((0.1 - 0.0047005) * 2.2 + 0.002);

    // Worked number: 0.5^(1/4) ≈ 0.841 = 1.05 × (1 − e^(−1.6136)), and with a time constant of
    // 0.2117 s this gives about 0.3425 s.
    for (const auto& [setupRate, playRate] : { std::pair { 48000.0, 48000.0 }, std::pair { 44100.0, 96000.0 } })
    {
        SCOPED_TRACE (testing::Message() << "set at " << setupRate << " Hz, played at " << playRate << " Hz");
        VoiceRig rig (setupRate);
        solo (rig, Source::vco3);
        rig.set (rig.voice->env1AttackParam, 0.1f);
        // The attack is set at the setup rate and then the rate is changed, so its time must not
        // depend on the rate it was set at.
        rig.setRate (playRate);
        rig.voice->noteOn (69, 100, 0);
        const auto out = rig.render (1.5);

        // Sustain level over the last 0.3 s, about 0.5 × 0.940 / √2 ≈ 0.332 for a 440 Hz sine.
        const double sustain = rms (out, rig.samples (1.2), rig.samples (1.5));
        EXPECT_NEAR (sustain, ampLevel * frequencyGain (440.0) / std::sqrt (2.0), 0.005);
        EXPECT_NEAR (timeToLevel (out, rig.rate, 0.5 * sustain, false), expected, expected * 0.04);
    }
}

TEST (VoiceTest, AmplifierLevelIsTheFourthPowerOfTheSustain)
{
    // The sustain of 1.0 comes first in the loop and stores the reference level that the later
    // cases divide by.
    double full = 0.0;

    for (const float sustain : { 1.0f, 0.5f, 0.25f })
    {
        SCOPED_TRACE (testing::Message() << "sustain " << sustain);
        VoiceRig rig;
        solo (rig, Source::vco3);
        rig.set (rig.voice->env1SustainParam, sustain);
        rig.voice->noteOn (69, 100, 0);
        // With a decay of 0, 0.3 s is enough for the envelope to reach its sustain before
        // measuring.
        rig.render (0.3);
        const double level = rms (rig.render (0.25));

        if (sustain == 1.0f)
        {
            full = level;
            continue;
        }

        // Sustain 0.5 must give 0.0625 × 1.0005879 ≈ 0.06254 of the full level, within 1 % of
        // 0.0625.
        EXPECT_NEAR (level / full, std::pow (sustain, 4.0) * env1LevelScale, 0.01 * std::pow (sustain, 4.0));
    }
}

TEST (VoiceTest, ReleaseFollowsTheDecayTimeAndThenTheVoiceGoesIdle)
{
    VoiceRig rig;
    solo (rig, Source::vco3);
    // The released note falls at the decay time, so a decay of 1 gives a slow release that can be
    // timed.
    rig.set (rig.voice->env1DecayParam, 1.0f);
    rig.voice->noteOn (69, 100, 0);
    const auto held = rig.render (1.0);
    const double before = rms (held, rig.samples (0.9), rig.samples (1.0));

    rig.voice->noteOff (69, 0);
    const auto released = rig.render (1.0);

    // Decay 1 with its tolerance is a time constant of 2.199 s; the output falls four times as fast.
    const double halfTime = (2.2 * (1.0 - 0.0027011) + 0.005) * std::log (2.0) / 4.0;
    // halfTime = (2.2 × 0.9973 + 0.005) × ln 2 / 4 ≈ 0.381 s.
    EXPECT_NEAR (timeToLevel (released, rig.rate, 0.5 * before, true), halfTime, halfTime * 0.05);
    // After 1 s of such a slow release the voice is still sounding.
    EXPECT_FALSE (rig.voice->isReleased());

    // A decay of 0 applied during the release shortens the rest of it, so the voice is released
    // within 0.2 s.
    rig.set (rig.voice->env1DecayParam, 0.0f);
    rig.render (0.2);
    EXPECT_TRUE (rig.voice->isReleased());
    // Once released, renderSamples no longer calls process, so the output is exactly zero and not
    // merely small.
    EXPECT_EQ (rms (rig.render (0.1)), 0.0);
}

//==============================================================================
TEST (VoiceTest, OutputStaysFiniteUnderRandomParametersAtEveryRate)
{
    // The fixed seed makes every random patch and note the same in every run.
    std::mt19937 random (20240601u);
    NoiseSource noise (99u);

    for (const double rate : { 8000.0, 16000.0, 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        VoiceRig rig (rate);
        rig.voice->setNoiseReader (noise.makeReader());

        for (int patch = 0; patch < 12; ++patch)
        {
            for (auto* param : rig.voice->params)
            {
                std::uniform_real_distribution<float> uniform (param->minimum, param->maximum);
                const int pick = static_cast<int> (random() % 5);
                // One parameter in five lands on its minimum, one in five on its maximum and the
                // rest anywhere in between, so the extremes are met often.
                rig.set (param, pick == 0 ? param->minimum : pick == 1 ? param->maximum : uniform (random));
            }

            const int note = static_cast<int> (random() % 128);
            // Random note and second argument from 0 to 127, and a sample offset from 0 to 63.
            rig.voice->noteOn (note, static_cast<int> (random() % 128), static_cast<int> (random() % 64));
            auto out = rig.render (0.03);
            // A mirrored second note overlaps the first and is rendered from the right channel, so
            // both channels of the voice are checked.
            rig.voice->noteOn (127 - note, 127, 0);
            const auto second = rig.render (0.03, true);
            // The note is released without rendering, so the next patch's parameters reach a
            // releasing voice.
            rig.voice->noteOff (127 - note, 0);
            out.insert (out.end(), second.begin(), second.end());

            // Besides NaN and infinity, any sample of magnitude 100 or more counts as a failure.
            for (const double sample : out)
                ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) < 100.0)
                    << "rate " << rate << ", patch " << patch << ": " << sample;
        }
    }
}

//==============================================================================
TEST (VoiceTest, EveryBoundParameterFindsItsHostParameter)
{
    // With a processor, the voice's parameters can bind to host parameters, unlike the rig's
    // voice, which gets nullptr.
    WyxAudioProcessor processor { false };
    Rand15::shared().seed (1);
    auto voice = std::make_unique<wyxvoice> (sharedBank(), 1, &processor);

    EXPECT_EQ (voice->getNodeName(), "VYM1/");
    // The voice owns exactly two children, env1 and env2 in that order.
    ASSERT_EQ (voice->children.size(), 2u);
    EXPECT_EQ (voice->children[0].get(), voice->env1);
    EXPECT_EQ (voice->children[1].get(), voice->env2);

    int bound = 0;

    for (auto* param : voice->params)
    {
        // A parameter with an empty ID is not bound and is not counted.
        if (param->parameterID.isEmpty())
            continue;

        ++bound;
        // Every bound parameter must have found its host parameter in the processor.
        EXPECT_NE (param->hostParameter, nullptr) << param->parameterID;
    }

    // 69 bindings; "VCO1 Amplitude Velocity" is listed once more before its binding.
    EXPECT_EQ (bound, 70);

    // The links to the processor are undone explicitly before the voice and then the processor
    // leave scope.
    voice->unlinkParameters();
}
