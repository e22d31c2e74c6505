// A/B tests of the effect units against their earlier, plainer versions (tests/reference): both
// render the same input with the same settings, and the difference is bounded:
// - reverb and delay: the same to the bit until they first rest; with their rests (see
//   StereoReverb, ModulatedDelayLine) within 1e-6 of the reference's peak (-120 dB);
// - saturator: within 1e-6 of the reference's peak; its tanh is the vector library's, not libm's,
//   and its filter sums are grouped differently; an input below the bound of silence (RestLevel)
//   comes out as exact silence.

#include "engine/ModulatedDelayLine.h"
#include "engine/OversampledSaturator.h"
#include "engine/RestLevel.h"
#include "engine/StereoReverb.h"
#include "reference/ModulatedDelayLine.h"
#include "reference/OversampledSaturator.h"
#include "reference/StereoReverb.h"

#include "AudioMeasure.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace
{
    using vym::test::Signal;

    constexpr double relativeBound = 1.0e-6;
    /** What the processor feeds its effects while no voice sounds: its chain floor times the voice gain. */
    constexpr double idleInput = 9.7e-8 * 0.4;

    /** A stretch of the input: noise bursts, a sine, or the idle input. */
    struct Stretch
    {
        double seconds;
        double noiseLevel = 0.0;
        double sineLevel = 0.0;
    };

    Signal makeInput (const std::vector<Stretch>& stretches, double rate, unsigned seed)
    {
        std::mt19937 random (seed);
        std::normal_distribution<double> gauss (0.0, 1.0);
        Signal x;

        for (const auto& s : stretches)
        {
            const auto length = static_cast<size_t> (s.seconds * rate);

            for (size_t i = 0; i < length; ++i)
            {
                const double t = static_cast<double> (x.size()) / rate;
                x.push_back (idleInput + s.noiseLevel * gauss (random) + s.sineLevel * std::sin (2.0 * std::numbers::pi * 220.0 * t));
            }
        }

        return x;
    }

    /** A setting changed at a time, on both units; mustWake: a resting unit wakes at once. */
    template <typename Unit, typename Reference>
    struct Change
    {
        double seconds;
        std::function<void (Unit&)> apply;
        std::function<void (Reference&)> applyToReference;
        bool mustWake = false;
    };

    /** The largest difference, the reference's peak, and how the two agreed sample by sample. */
    struct Comparison
    {
        double peak = 0.0;
        double largestDifference = 0.0;
        size_t samplesDiffering = 0;
        size_t samplesResting = 0;
        size_t samplesDifferingBeforeRest = 0;
        /** The largest difference while the unit rests: it holds the reference's steady state. */
        double largestRestingDifference = 0.0;
        int wakes = 0;
        bool wasResting = false;

        void add (double reference, double value, bool resting)
        {
            wakes += wasResting && ! resting ? 1 : 0;
            wasResting = resting;
            peak = std::max (peak, std::abs (reference));
            largestDifference = std::max (largestDifference, std::abs (value - reference));
            largestRestingDifference = std::max (largestRestingDifference, resting ? std::abs (value - reference) : 0.0);
            const bool differs = value != reference;
            samplesDiffering += differs ? 1 : 0;
            samplesDifferingBeforeRest += differs && samplesResting == 0 ? 1 : 0;
            samplesResting += resting ? 1 : 0;
        }
    };

    /** Applies the changes due at sample i; returns the one that must wake the unit, if any. */
    template <typename Unit, typename Reference>
    const Change<Unit, Reference>* applyDue (const std::vector<Change<Unit, Reference>>& changes, size_t i, double rate,
                                             Unit& unit, Reference& reference)
    {
        const Change<Unit, Reference>* waking = nullptr;

        for (const auto& c : changes)
            if (static_cast<size_t> (c.seconds * rate) == i)
            {
                c.apply (unit);
                c.applyToReference (reference);
                waking = c.mustWake ? &c : waking;
            }

        return waking;
    }

    //==========================================================================
    using ReverbChange = Change<StereoReverb, reference::StereoReverb>;

    template <typename Reverb>
    void setUpReverb (Reverb& r, float rate, float size, float damping, float decay, float level)
    {
        r.prepare (rate);
        r.setSize (size);
        r.setDamping (damping);
        r.setDecay (decay);
        r.setLevel (level);
    }

    ReverbChange reverbChange (double seconds, std::function<void (StereoReverb&)> apply,
                               std::function<void (reference::StereoReverb&)> applyToReference, bool mustWake = false)
    {
        return { seconds, std::move (apply), std::move (applyToReference), mustWake };
    }

    //==========================================================================
    using DelayChange = Change<ModulatedDelayLine, reference::ModulatedDelayLine>;

    template <typename Line>
    void setUpDelay (Line& line, double rate, double feedback, float highPass, int32_t delay)
    {
        // As the processor sets up its lines.
        line.highPassOn = true;
        line.setHighPass (highPass);
        line.setFilter (0.2);
        line.interpolate = true;
        line.jumpOnChange = false;
        line.setSampleRate (rate);
        line.setFeedback (feedback);
        line.setWetGain (0.4f);
        line.setDelayTime (delay);
    }
}

//==============================================================================
TEST (EffectsReferenceTest, ReverbMatchesItsReferenceAndRestsOnlyWhereNothingChanges)
{
    struct Case
    {
        const char* name;
        float rate;
        float size, damping, decay, level;
        std::vector<Stretch> input;
        std::vector<ReverbChange> changes;
        int minimumWakes = 2;
    };

    const std::vector<Stretch> burstsAndIdle { { 0.3, 0.3 }, { 4.0 }, { 0.5, 0.0, 0.5 }, { 4.0 }, { 0.2, 0.1 }, { 0.5 } };

    const Case cases[] = {
        { "bursts between idle stretches", 48000.0f, 0.0f, 0.0f, 0.4f, 1.0f, burstsAndIdle, {} },
        { "dark, at 44.1 kHz", 44100.0f, 0.1f, -0.7f, 0.3f, 0.8f, burstsAndIdle, {} },
        { "thin, at 96 kHz", 96000.0f, 0.0f, 0.8f, 0.5f, 1.0f, { { 0.2, 0.3 }, { 6.0 }, { 0.2, 0.3 }, { 0.3 } }, {}, 1 },
        // Level 0 through the burst: the tail is there when the level comes up, before and after resting.
        { "level raised in the tail",
          48000.0f, 0.0f, 0.0f, 0.4f, 0.0f, burstsAndIdle,
          { reverbChange (0.5, [] (auto& r) { r.setLevel (0.7f); }, [] (auto& r) { r.setLevel (0.7f); }),
            reverbChange (3.0, [] (auto& r) { r.setLevel (0.0f); }, [] (auto& r) { r.setLevel (0.0f); }),
            reverbChange (4.0, [] (auto& r) { r.setLevel (1.0f); }, [] (auto& r) { r.setLevel (1.0f); }) } },
        // Each change of size, damping or decay wakes resting networks at once, while the input stays idle.
        { "settings move while idle",
          48000.0f, 0.0f, 0.0f, 0.4f, 1.0f, { { 0.3, 0.3 }, { 9.0 } },
          { reverbChange (3.5, [] (auto& r) { r.setDecay (0.2f); }, [] (auto& r) { r.setDecay (0.2f); }, true),
            reverbChange (6.0, [] (auto& r) { r.setSize (0.05f); }, [] (auto& r) { r.setSize (0.05f); }, true),
            reverbChange (7.5, [] (auto& r) { r.setDamping (-0.3f); }, [] (auto& r) { r.setDamping (-0.3f); }, true) },
          3 },
        // Without feedback the lines rest soon after the burst, while the loud part of it still
        // lies further back in the rings than the short lines read: longer lines must not find it.
        { "lines made longer after a short rest",
          48000.0f, 0.0f, 0.0f, 0.0f, 1.0f, { { 0.3, 0.3 }, { 2.5 } },
          { reverbChange (1.2, [] (auto& r) { r.setSize (2.0f); }, [] (auto& r) { r.setSize (2.0f); }, true) },
          1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StereoReverb reverb;
        reference::StereoReverb reference;
        setUpReverb (reverb, c.rate, c.size, c.damping, c.decay, c.level);
        setUpReverb (reference, c.rate, c.size, c.damping, c.decay, c.level);

        const auto inLeft = makeInput (c.input, c.rate, 1);
        const auto inRight = makeInput (c.input, c.rate, 2);
        Comparison comparison;

        for (size_t i = 0; i < inLeft.size(); ++i)
        {
            const bool restedBefore = reverb.isResting();
            const auto* waking = applyDue (c.changes, i, c.rate, reverb, reference);
            double left = inLeft[i], right = inRight[i];
            double referenceLeft = inLeft[i], referenceRight = inRight[i];
            reverb.processSample (left, right);
            reference.processSample (referenceLeft, referenceRight);
            comparison.add (referenceLeft, left, reverb.isResting());
            comparison.add (referenceRight, right, reverb.isResting());

            if (waking != nullptr)
            {
                EXPECT_TRUE (restedBefore) << "the change at " << waking->seconds << " s should find the networks resting";
                EXPECT_FALSE (reverb.isResting()) << "the change at " << waking->seconds << " s wakes the networks";
            }
        }

        EXPECT_GE (comparison.wakes, c.minimumWakes);
        // Until it first rests, the unit computes what the reference computes.
        EXPECT_EQ (comparison.samplesDifferingBeforeRest, 0u);
        EXPECT_LE (comparison.largestDifference, relativeBound * comparison.peak);
        // Resting, it holds the reference's steady state, give or take what is left of the tail
        // below the bound of silence.
        EXPECT_LE (comparison.largestRestingDifference, RestLevel::amplitude);
    }
}

TEST (EffectsReferenceTest, DelayMatchesItsReferenceAndRestsOnlyWhereNothingChanges)
{
    struct Case
    {
        const char* name;
        double rate;
        double feedback;
        float highPass;
        int32_t delay;
        std::vector<Stretch> input;
        std::vector<DelayChange> changes;
        int minimumWakes = 2;
    };

    const std::vector<Stretch> burstsAndIdle { { 0.2, 0.3 }, { 20.0 }, { 0.3, 0.0, 0.5 }, { 20.0 }, { 0.1, 0.2 }, { 0.5 } };
    const auto delayTime = [] (double seconds, int32_t samples)
    {
        return DelayChange { seconds, [=] (auto& l) { l.setDelayTime (samples); }, [=] (auto& l) { l.setDelayTime (samples); } };
    };

    // At 48 kHz the read head crosses the end of the ring (2^19 samples) about 11.2 s in, at a
    // delay of 12000 to 16000 samples: the delay lengthens in steps a glide apart from 10.5 s to
    // 12 s, so that the head visits every position there between two samples.
    std::vector<DelayChange> lengthening;
    for (int k = 0; k < 13; ++k)
        lengthening.push_back (delayTime (10.5 + 0.12 * k, 12300 + 300 * k));

    const Case cases[] = {
        { "processor's defaults", 48000.0, 0.7, 0.0f, 12000, burstsAndIdle, {} },
        { "gliding across the ring's end", 48000.0, 0.7, 0.0f, 12000, { { 12.2, 0.3 } }, lengthening, 0 },
        { "high feedback with high-pass", 44100.0, 0.9, 0.2f, 2400, burstsAndIdle, {} },
        // A glide (small change) and jumps (large changes) while resting: the ring holds the steady value.
        { "delay changes while idle", 48000.0, 0.5, 0.1f, 9000, burstsAndIdle,
          { delayTime (10.0, 11000), delayTime (14.0, 200000), delayTime (19.0, 4800) }, 5 },
        { "feedback changes while idle", 48000.0, 0.3, 0.0f, 4800, burstsAndIdle,
          { { 6.0, [] (auto& l) { l.setFeedback (0.6); }, [] (auto& l) { l.setFeedback (0.6); } },
            { 12.0, [] (auto& l) { l.setHighPass (0.5f); }, [] (auto& l) { l.setHighPass (0.5f); } },
            { 16.0, [] (auto& l) { l.highPassOn = false; }, [] (auto& l) { l.highPassOn = false; } } }, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ModulatedDelayLine line;
        reference::ModulatedDelayLine reference;
        setUpDelay (line, c.rate, c.feedback, c.highPass, c.delay);
        setUpDelay (reference, c.rate, c.feedback, c.highPass, c.delay);

        const auto input = makeInput (c.input, c.rate, 3);
        Comparison comparison;

        for (size_t i = 0; i < input.size(); ++i)
        {
            applyDue (c.changes, i, c.rate, line, reference);
            double out = input[i], referenceOut = input[i];
            line.processSample (input[i], out);
            reference.processSample (input[i], referenceOut);
            comparison.add (referenceOut, out, line.isResting());
        }

        EXPECT_GE (comparison.wakes, c.minimumWakes);
        EXPECT_EQ (comparison.samplesDifferingBeforeRest, 0u);
        EXPECT_LE (comparison.largestDifference, relativeBound * comparison.peak);
    }
}

TEST (EffectsReferenceTest, SaturatorMatchesItsReferenceWithinTheBound)
{
    constexpr double rate = 48000.0;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        const char* name;
        std::vector<Stretch> left;
        std::vector<Stretch> right;
    };

    const Case cases[] = {
        { "noise, sines and idle", { { 0.2, 0.3 }, { 0.5 }, { 0.3, 0.0, 0.9 }, { 0.5 } }, { { 0.4, 0.0, 0.2 }, { 0.6 }, { 0.5, 1.0 } } },
        { "driven hard", { { 0.3, 3.0 }, { 0.3, 0.0, 6.0 } }, { { 0.3, 0.0, 4.0 }, { 0.3, 2.0 } } },
        { "quiet", { { 0.5, 1.0e-4 } }, { { 0.5, 0.0, 1.0e-3 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto inLeft = makeInput (c.left, rate, 4);
        auto inRight = makeInput (c.right, rate, 5);
        inLeft[1000] = nan;
        inRight[2000] = std::numeric_limits<double>::infinity();

        OversampledSaturator saturator;
        reference::OversampledSaturator referenceLeft, referenceRight;
        Comparison comparison;

        for (size_t i = 0; i < std::min (inLeft.size(), inRight.size()); ++i)
        {
            double left = inLeft[i], right = inRight[i];
            double expectedLeft = inLeft[i], expectedRight = inRight[i];
            saturator.processSample (left, right);
            referenceLeft.processSample (expectedLeft);
            referenceRight.processSample (expectedRight);
            comparison.add (expectedLeft, left, saturator.isResting());
            comparison.add (expectedRight, right, saturator.isResting());
        }

        EXPECT_LE (comparison.largestDifference, relativeBound * comparison.peak);
    }

    // A steady input: the filters come to rest and the output stays that of the reference; one
    // below the bound of silence, as heard after the master volume, rests in exact silence.
    for (const auto& [level, outputGain] : { std::pair { 1.0e-5, 1.0 }, std::pair { idleInput, 1.0 }, std::pair { 1.0e-6, 0.5 } })
    {
        SCOPED_TRACE (testing::Message() << "input " << level << ", output gain " << outputGain);
        OversampledSaturator saturator;
        reference::OversampledSaturator reference;
        saturator.setOutputGain (outputGain);
        const bool heard = level * OversampledSaturator::smallSignalGain * outputGain >= RestLevel::amplitude;
        size_t resting = 0;
        double largestDifference = 0.0;
        double x = 0.0;

        for (int i = 0; i < 4800; ++i)
        {
            x = level;
            double expected = level, other = -level;
            saturator.processSample (x, other);
            reference.processSample (expected);
            resting += saturator.isResting() ? 1 : 0;
            largestDifference = std::max (largestDifference, std::abs (x - expected));
        }

        EXPECT_GT (resting, 4000u);
        EXPECT_EQ (saturator.isSilent(), ! heard);
        EXPECT_LE (largestDifference, heard ? relativeBound * level : RestLevel::amplitude / outputGain);

        if (! heard)
        {
            EXPECT_EQ (x, 0.0);
        }
    }
}

TEST (EffectsReferenceTest, VectorUnitsChooseTheirInstructionSetWhenBuiltNotOnTheAudioThread)
{
    // Unchosen, the first processed sample would run the processor query on the audio thread.
    const std::pair<const char*, std::function<void()>> units[] = {
        { "saturator", [] { OversampledSaturator saturator; } },
        { "reverb", [] { StereoReverb reverb; } },
    };

    for (const auto& [name, build] : units)
    {
        SCOPED_TRACE (name);
        hwy::GetChosenTarget().DeInit();
        build();
        EXPECT_TRUE (hwy::GetChosenTarget().IsInitialized());
    }
}
