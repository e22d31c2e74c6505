/*
 * Measures AnalogEnvelope sample by sample against times worked out from its settings. Attack,
 * decay and release are counted in samples and compared with a multiple of a time constant, and
 * levels are compared through the fourth power, the form the output takes. makeEnvelope sets the
 * coefficients at the construction rate and then moves the envelope to the case's rate, so each
 * timing also checks that setSampleRate carries the times over. Each test walks a table of cases
 * and tags every failure with its row.
 */
#include "engine/AnalogEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
    constexpr double peakLevel = 0.99;
    // The output is the level to the fourth power: 0.99 gives about 0.9606.
    constexpr double peakOutput = 0.99 * 0.99 * 0.99 * 0.99;
    // The attack aims at 1.05 from 0 and stops at 0.99: ln (1.05 / 0.06) time constants.
    const double attackTimeConstants = std::log (1.05 / (1.05 - 0.99));

    struct Setting
    {
        double rate = 48000.0;
        float attack = 0.0f;
        float decay = 0.1f;
        float sustain = 1.0f;
        float decayTolerance = 0.0f;
    };

    /** Coefficients are set up at the construction rate and the envelope is then moved to the
        setting's rate, so every measurement also checks that the times follow a rate change. */
    std::unique_ptr<AnalogEnvelope> makeEnvelope (const Setting& setting)
    {
        auto envelope = std::make_unique<AnalogEnvelope> ("1");
        // The first tolerance scales the output level and the third lengthens or shortens the
        // decay, as the cases below use them; the middle one stays 0.
        envelope->setTolerances (0.0f, 0.0f, setting.decayTolerance);
        // snapTo skips smoothing, so each value is in force for the coefficient updates at once.
        envelope->attackParam.smoother.snapTo (setting.attack);
        envelope->decayParam.smoother.snapTo (setting.decay);
        envelope->sustainParam.smoother.snapTo (setting.sustain);
        envelope->updateAttackCoefficient();
        envelope->updateDecayCoefficient (envelope->decayParam.getValue());
        envelope->updateSustainLevel();
        envelope->setSampleRate (setting.rate);
        return envelope;
    }

    // One sample of output, written by process through the pointer.
    double step (AnalogEnvelope& envelope)
    {
        double out = -1.0;
        envelope.process (&out, nullptr);
        return out;
    }

    // Undoes the fourth power: output 0.9606 gives level 0.99.
    double levelOf (double output) { return std::pow (output, 0.25); }

    /** Runs until the level has been set to its peak; returns the number of samples run. */
    int runToPeak (AnalogEnvelope& envelope)
    {
        // Counts from 1 and accepts 1e-7 below the peak output; -1 means 20 million samples did
        // not reach it.
        for (int n = 1; n < 20'000'000; ++n)
            if (step (envelope) >= peakOutput * (1.0 - 1.0e-7))
                return n;

        return -1;
    }

    /** Samples until the level has covered 1 - 1/e of the way from start to target. */
    int samplesToOneTimeConstant (AnalogEnvelope& envelope, double start, double target)
    {
        // Stops once the remaining part of the way falls to e^-1, about 0.368: from 0.99 towards
        // 0.5 that is a level of 0.5 + 0.49 × 0.368 ≈ 0.680.
        for (int n = 1; n < 20'000'000; ++n)
            if ((levelOf (step (envelope)) - target) / (start - target) <= std::exp (-1.0))
                return n;

        return -1;
    }

    void expectSeconds (int samples, double rate, double expectedSeconds, const char* what, int row)
    {
        // Two samples or 0.2 % of the time, whichever is larger: 0.225 s at 48 kHz allows 0.45 ms,
        // while 0.002 s falls back to two samples, about 0.042 ms.
        const double tolerance = std::max (2.0 / rate, 0.002 * expectedSeconds);
        EXPECT_NEAR (samples / rate, expectedSeconds, tolerance) << what << ", row " << row;
    }
}

TEST (AnalogEnvelope, HasNamedParametersAndRefusesChildren)
{
    // The name given becomes the prefix of the attack, decay and sustain names; Scale takes none.
    AnalogEnvelope envelope ("2");
    EXPECT_EQ (envelope.attackParam.getName(), "2/Attack");
    EXPECT_EQ (envelope.decayParam.getName(), "2/Decay");
    EXPECT_EQ (envelope.sustainParam.getName(), "2/Sustain");
    EXPECT_EQ (envelope.scaleParam.getName(), "Scale");
    EXPECT_FLOAT_EQ (envelope.attackParam.maximum, 2.2f);
    EXPECT_FLOAT_EQ (envelope.decayParam.maximum, 4.5f);
    EXPECT_TRUE (envelope.params.empty());

    AnalogEnvelope child ("3");
    // addChild refuses and the envelope stays childless; before any note it reports itself
    // released.
    EXPECT_FALSE (envelope.addChild (&child));
    EXPECT_TRUE (envelope.children.empty());
    EXPECT_TRUE (envelope.isReleased());
}

TEST (AnalogEnvelope, AttackReachesItsPeakInTheScaledTime)
{
    struct Case
    {
        double rate;
        float attack, scale, velocityCurve;
        double timeConstant; // attack x 2.2 + 2 ms, with the velocity offset scale^3 x curve
    };

    // Attack 0.1 gives 0.1 × 2.2 + 0.002 = 0.222. Row four adds 0.5³ × 1 = 0.125 to attack 0.5, so
    // 0.625 × 2.2 + 0.002 = 1.377; scale -1 takes 0.5 to -0.5, which counts as 0 and leaves only
    // the 2 ms.
    const Case cases[] = {
        { 48000.0, 0.0f, 0.0f, 0.0f, 0.002 },  { 48000.0, 0.5f, 0.0f, 0.0f, 1.102 },
        { 96000.0, 0.1f, 0.0f, 0.0f, 0.222 },  { 44100.0, 0.5f, 0.5f, 1.0f, 1.377 },
        { 48000.0, 0.5f, -1.0f, 1.0f, 0.002 }, { 22050.0, 0.3f, -0.5f, 0.8f, 0.442 },
    };

    for (int row = 0; row < std::ssize (cases); ++row)
    {
        const auto& c = cases[row];
        auto envelope = makeEnvelope ({ .rate = c.rate, .attack = c.attack });
        if (c.scale != 0.0f) // otherwise the attack keeps the coefficient moved to the new rate
        {
            envelope->scaleParam.smoother.snapTo (c.scale);
            envelope->setVelocity (c.velocityCurve);
            envelope->updateAttackCoefficient();
        }

        envelope->noteOn (60, 100, 0);

        // Skips the silent samples before the output rises, so the attack count starts at the
        // first rising sample.
        int firstRise = 0;
        while (step (*envelope) == 0.0)
            ++firstRise;

        // The +1 counts the first rising sample, which the loop above consumed.
        const int attackSamples = runToPeak (*envelope) + 1;
        expectSeconds (attackSamples, c.rate, c.timeConstant * attackTimeConstants, "attack", row);
        // The sample after the peak still reads the peak output.
        EXPECT_FLOAT_EQ (static_cast<float> (step (*envelope)), static_cast<float> (peakOutput)) << "row " << row;
    }
}

TEST (AnalogEnvelope, DecaySettlesOnTheSustainLevel)
{
    struct Case
    {
        Setting setting;
        double timeConstant; // decay (+ tolerance unless 0) x 2.2 + 5 ms
    };

    // Decay 0.1 gives 0.1 × 2.2 + 0.005 = 0.225; decay 0.3 with tolerance 0.05 gives 0.35 × 2.2 +
    // 0.005 = 0.775; decay 0, or a decay cut below 0 by its tolerance, leaves 0.005.
    const Case cases[] = {
        { { .rate = 48000.0, .decay = 0.1f, .sustain = 0.5f }, 0.225 },
        { { .rate = 48000.0, .decay = 0.0f, .sustain = 0.25f, .decayTolerance = 0.3f }, 0.005 },
        { { .rate = 44100.0, .decay = 0.1f, .sustain = 0.0f, .decayTolerance = -0.5f }, 0.005 },
        { { .rate = 96000.0, .decay = 0.3f, .sustain = 0.7f, .decayTolerance = 0.05f }, 0.775 },
        { { .rate = 48000.0, .decay = 0.2f, .sustain = 1.0f }, 0.445 },
    };

    for (int row = 0; row < std::ssize (cases); ++row)
    {
        const auto& c = cases[row];
        auto envelope = makeEnvelope (c.setting);
        envelope->noteOn (60, 100, 0);
        ASSERT_GT (runToPeak (*envelope), 0) << "row " << row;

        const double sustain = c.setting.sustain;
        // Measured from the peak level towards the sustain level.
        const int decaySamples = samplesToOneTimeConstant (*envelope, peakLevel, sustain);
        expectSeconds (decaySamples, c.setting.rate, c.timeConstant, "decay", row);

        double output = 0.0;
        // Twelve time constants leave e^-12, about 6e-6, of the distance, so the output should
        // equal sustain to the fourth, 0.0625 for 0.5.
        for (int n = 0; n < static_cast<int> (12.0 * c.timeConstant * c.setting.rate); ++n)
            output = step (*envelope);

        EXPECT_NEAR (output, std::pow (sustain, 4.0), 1.0e-4) << "row " << row;
        EXPECT_FALSE (envelope->isReleased()) << "row " << row;
    }
}

TEST (AnalogEnvelope, ReleaseUsesTheDecayTimeOrTenMillisecondsForAllNotesOff)
{
    struct Case
    {
        double rate;
        float decay;
        int32_t noteOffNote;
        double rateAfterNoteOff; // 0: no change during the release
        // Decay × 2.2 + 5 ms for a matching note-off and 10 ms for all notes off: decay 0.3 gives
        // 0.665.
        double timeConstant;
    };

    const Case cases[] = {
        { 48000.0, 0.3f, 60, 0.0, 0.665 },     { 48000.0, 4.5f, -1, 0.0, 0.01 },
        { 96000.0, 0.05f, 60, 0.0, 0.115 },    { 44100.0, 2.0f, -1, 0.0, 0.01 },
        { 48000.0, 4.5f, -1, 96000.0, 0.01 },  { 48000.0, 0.3f, 60, 44100.0, 0.665 },
    };

    for (int row = 0; row < std::ssize (cases); ++row)
    {
        const auto& c = cases[row];
        auto envelope = makeEnvelope ({ .rate = c.rate, .decay = c.decay });
        envelope->noteOn (60, 100, 0);
        ASSERT_GT (runToPeak (*envelope), 0);

        double start = 0.0;
        // Another 100 samples past the peak fix the level the release starts from.
        for (int n = 0; n < 100; ++n)
            start = levelOf (step (*envelope));

        // A note number of -1 stands for all notes off; 60 releases the note that is held.
        envelope->noteOff (c.noteOffNote, 0);
        const double rate = c.rateAfterNoteOff > 0.0 ? c.rateAfterNoteOff : c.rate;
        // A rate change after the note-off checks that the release time follows it.
        if (c.rateAfterNoteOff > 0.0)
            envelope->setSampleRate (c.rateAfterNoteOff);

        const int releaseSamples = samplesToOneTimeConstant (*envelope, start, 0.0);
        expectSeconds (releaseSamples, rate, c.timeConstant, "release", row);

        // Released once the level has fallen to 0.0005, and only then.
        const double expectedEnd = c.timeConstant * std::log (start / 0.0005);
        // Counting goes on from the one-time-constant point until the envelope reports released;
        // output starts at 1.0 only so the first check passes.
        int samples = releaseSamples;
        for (double output = 1.0; ! envelope->isReleased(); ++samples)
        {
            ASSERT_GT (output, 0.0) << "silent before it is released, row " << row;
            output = step (*envelope);
        }

        // Once released, the output is exactly 0.
        EXPECT_EQ (step (*envelope), 0.0) << "row " << row;
        // With the 10 ms constant and a start near 0.99, ln (0.99 / 0.0005) ≈ 7.59, so the end
        // falls about 76 ms after the note-off.
        expectSeconds (samples, rate, expectedEnd, "end of release", row);
    }
}

TEST (AnalogEnvelope, AttackStartsOneMillisecondAfterTheSampleOffset)
{
    struct Case
    {
        double rate;
        int32_t offset;
        int rampSamples; // int (rate x 1 ms + offset)
    };

    // 44.1 samples at 44.1 kHz become 44, and 44 + 37 = 81; at 96 kHz, 96 + 511 = 607.
    const Case cases[] = { { 48000.0, 0, 48 }, { 48000.0, 100, 148 }, { 44100.0, 0, 44 },
                           { 44100.0, 37, 81 }, { 96000.0, 511, 607 } };

    for (const auto& c : cases)
    {
        auto envelope = makeEnvelope ({ .rate = c.rate });
        envelope->noteOn (60, 100, c.offset);
        EXPECT_FALSE (envelope->isReleased());

        int silent = 0;
        // The 100000-sample cap ends the loop if the output never rises.
        while (step (*envelope) == 0.0 && silent < 100'000)
            ++silent;

        // The ramp runs its countdown plus one sample; the first attack step follows.
        EXPECT_EQ (silent, c.rampSamples + 1) << "rate " << c.rate << ", offset " << c.offset;
    }
}

TEST (AnalogEnvelope, LevelScaleShapesTheOutputWhichNeverExceedsOne)
{
    struct Case
    {
        float levelTolerance, sustain;
        double highest, final;
    };

    // A level tolerance scales the output by 1 + tolerance but never above 1: with sustain 1,
    // +0.019203 stops at 1.0 and -0.1 gives 0.9.
    const Case cases[] = {
        { 0.0f, 0.5f, peakOutput, 0.0625 },
        { 0.019203f, 0.5f, peakOutput * 1.019203, 0.0625 * 1.019203 },
        { 0.019203f, 1.0f, 1.0, 1.0 },
        { -0.1f, 1.0f, 0.9, 0.9 },
    };

    for (int row = 0; row < std::ssize (cases); ++row)
    {
        const auto& c = cases[row];
        auto envelope = makeEnvelope ({ .decay = 0.05f, .sustain = c.sustain });
        envelope->setTolerances (c.levelTolerance, 0.0f, 0.0f);
        envelope->noteOn (60, 100, 0);

        double output = 0.0;
        double highest = 0.0;
        // Two seconds at 48 kHz against a 0.115 s decay constant for decay 0.05, so the last
        // sample sits on the sustain.
        for (int n = 0; n < 2 * 48000; ++n)
        {
            output = step (*envelope);
            highest = std::max (highest, output);
        }

        // The last attack step may pass 0.99 by a little before the level is cut to it.
        EXPECT_GE (highest, c.highest * (1.0 - 1.0e-7)) << "row " << row;
        // The upper bound is 0.3 % over the expected highest, but never over 1.
        EXPECT_LE (highest, std::min (1.0, c.highest * 1.003)) << "row " << row;
        EXPECT_NEAR (output, c.final, 1.0e-5) << "row " << row;
    }
}

TEST (AnalogEnvelope, SecondNoteOnRetriggersFromTheCurrentLevelUnlessIgnored)
{
    struct Case
    {
        bool legato;
        int32_t velocity;
        bool releaseFirst;
        bool retriggers;
    };

    // Velocity -1 ignores the second note; legato ignores it unless the first was let go.
    const Case cases[] = { { false, 100, false, true },
                           { false, -1, false, false },
                           { true, 100, false, false },
                           { true, 100, true, true },
                           { false, 100, true, true } };

    for (int row = 0; row < std::ssize (cases); ++row)
    {
        const auto& c = cases[row];
        auto envelope = makeEnvelope ({ .decay = 0.1f, .sustain = 0.5f });
        envelope->legato = c.legato;
        envelope->noteOn (60, 100, 0);

        double level = 0.0;
        // Three seconds settle the level on the 0.5 sustain.
        for (int n = 0; n < 48000 * 3; ++n)
            level = levelOf (step (*envelope));

        if (c.releaseFirst)
        {
            envelope->noteOff (60, 0);
            for (int n = 0; n < 1000; ++n)
                level = levelOf (step (*envelope));
        }

        envelope->noteOn (64, c.velocity, 0);
        const double next = levelOf (step (*envelope));
        // The level at the second note's first sample stays within 1 % of where it stood: a
        // retrigger starts from there, not from 0.
        EXPECT_NEAR (next, level, 0.01 * level) << "the level jumps, row " << row;

        for (int n = 0; n < 400; ++n)
            level = levelOf (step (*envelope));

        // 400 samples, about 8.3 ms, later a retrigger has lifted the level above 0.9; otherwise
        // it has not.
        EXPECT_EQ (level > 0.9, c.retriggers) << "row " << row;
    }
}
