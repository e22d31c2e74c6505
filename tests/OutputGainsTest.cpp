// The effects' gains move sample by sample: a jump of the host value (of a mix, or of the loop
// gain of the echoes or the reverb) becomes a glide of 10 ms that leaves no corner in the gain,
// and so adds no click to a held tone. (MASTER moves sample by sample on the control clock:
// ControlClockTest.)

#include "PhraseRender.h"
#include "engine/GainFade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace
{
    using namespace vym::test;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    /** The first move, at a block edge, between the echoes of the note's start (0.1 s apart). */
    constexpr int64_t change = 117 * blockSize;
    constexpr int64_t length = change + 14400;
    /** Samples after the last move in which a click would be heard: 25 ms; after a loop gain's
        move, what the loop took in then comes round after the echo's time (0.1 s) or the reverb's
        lines (below 50 ms). */
    constexpr size_t mixSpan = 1200;
    constexpr size_t loopSpan = 4800 + 1200;
    /** The windows the high frequencies are measured in: 256 samples (5.3 ms), a quarter apart. */
    constexpr size_t window = 256;
    constexpr size_t hop = 64;
    constexpr double highBandHz = 8000.0;

    /** The host's moves of a value, one a block from `change` on. */
    using Moves = std::vector<float>;

    /** A held sine (VCO3 alone) through the effects as the settings set them, the gain `id` at
        `value` and then moved by the host as given. */
    Signal render (const HostSettings& settings, const char* id, float value, const Moves& moves = {})
    {
        auto all = steadySaw ({ { "VCO3WAVEOUT", 1.0f } });
        all.insert (all.end(), settings.begin(), settings.end());
        all.push_back ({ id, value });
        auto p = makeSettledProcessor (all, rate);
        auto* parameter = p->parameters.getParameter (id);
        Signal out = renderPhrase (*p, { { 0, juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)) } },
                                   blockSize, change);

        for (const float moved : moves)
        {
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (moved));
            const auto block = renderPhrase (*p, {}, blockSize, blockSize);
            out.insert (out.end(), block.begin(), block.end());
        }

        const auto rest = renderPhrase (*p, {}, blockSize, length - static_cast<int64_t> (out.size()));
        out.insert (out.end(), rest.begin(), rest.end());
        return out;
    }

    /** The energy above highBandHz in a Hann window of x from begin. */
    double highBandEnergy (const Signal& x, size_t begin)
    {
        std::vector<std::complex<double>> bins (window);

        for (size_t i = 0; i < window; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * static_cast<double> (i) / window);
            bins[i] = hann * x[begin + i];
        }

        fft (bins);
        double energy = 1.0e-30;

        for (auto k = static_cast<size_t> (std::ceil (highBandHz * window / rate)); k <= window / 2; ++k)
            energy += std::norm (bins[k]);

        return energy;
    }

    /** The most the moved render's high band rises, in dB, over the louder of the renders that
        hold the old and the new value all along, in the windows from 2.5 ms before the first move
        up to `end`. */
    double largestHighBandRiseDb (const Signal& moved, const Signal& unmoved, const Signal& target, size_t end)
    {
        double largest = -1000.0;

        for (size_t begin = change - window / 2; begin + window <= end; begin += hop)
        {
            const double steady = std::max (highBandEnergy (unmoved, begin), highBandEnergy (target, begin));
            largest = std::max (largest, 10.0 * std::log10 (highBandEnergy (moved, begin) / steady));
        }

        return largest;
    }

    /** Milliseconds from the last move until the moved render stays within 5 % of the whole
        move's size from the render that had the new value all along. */
    double msUntilMoved (const Signal& moved, const Signal& unmoved, const Signal& target, size_t lastMove)
    {
        double step = 0.0;

        for (auto i = static_cast<size_t> (change) - 480; i < static_cast<size_t> (change); ++i)
            step = std::max (step, std::abs (unmoved[i] - target[i]));

        size_t last = lastMove;

        for (auto i = lastMove; i < moved.size(); ++i)
            if (std::abs (moved[i] - target[i]) > 0.05 * step)
                last = i;

        return static_cast<double> (last - lastMove) * 1000.0 / rate;
    }
}

TEST (OutputGains, AMovedEffectGainGlidesWithoutAClick)
{
    // From 0.8 to 0.1: at once, and as a host's automation ramp that steps once a block.
    const Moves jump { 0.1f };
    const Moves stepped { 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f };
    const HostSettings delay { { "delayTimeLeft", 0.1f }, { "delayMix", 0.8f }, { "reverbLevel", 0.0f } };
    const HostSettings reverb { { "delayMix", 0.0f }, { "reverbLevel", 0.8f }, { "reverbDecay", 0.6f } };

    const struct
    {
        const char* id;
        const HostSettings& settings;
        const Moves& moves;
        /** A mix is heard at once: the render reaches the other value's within a few ms. */
        bool mix;
    } cases[] = {
        { "delayMix", delay, jump, true },          { "reverbLevel", reverb, jump, true },
        { "delayMix", delay, stepped, true },       { "reverbLevel", reverb, stepped, true },
        { "delayFeedback", delay, jump, false },    { "reverbDecay", reverb, jump, false },
        { "delayFeedback", delay, stepped, false }, { "reverbDecay", reverb, stepped, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + (c.moves.size() > 1 ? ", stepped" : ", at once"));
        const auto unmoved = render (c.settings, c.id, 0.8f);
        const auto moved = render (c.settings, c.id, 0.8f, c.moves);
        const auto target = render (c.settings, c.id, 0.1f);
        ASSERT_GT (largestDifference (unmoved, target, change - 480, change), 0.003) << "the move is heard";

        const auto lastMove = static_cast<size_t> (change) + (c.moves.size() - 1) * blockSize;
        EXPECT_LT (largestHighBandRiseDb (moved, unmoved, target, lastMove + (c.mix ? mixSpan : loopSpan)), 3.0) << "no click";

        if (c.mix)
        {
            const double ms = msUntilMoved (moved, unmoved, target, lastMove);
            EXPECT_GT (ms, 2.0) << "a glide, not a jump";
            EXPECT_LT (ms, 12.0);
        }
    }
}

TEST (OutputGains, AFadeFollowsItsCurveAndLandsExactlyOnTheNewValue)
{
    // The fade adds up its curve sample by sample: it must follow the curve to within rounding
    // over every length it is used with (10 ms at up to 192 kHz) and end on the value exactly.
    struct Case
    {
        double from, to;
        int64_t samples;
        bool glide;
    };

    for (const Case c : { Case { 0.0, 1.0, 480, true }, Case { 0.97, 0.1, 1920, true }, Case { 0.3, 0.3001, 1, true },
                          Case { 1.0, 0.0, 7, true }, Case { 0.2, 0.9, 1920, false } })
    {
        SCOPED_TRACE (std::to_string (c.from) + " -> " + std::to_string (c.to) + " in " + std::to_string (c.samples));
        GainFade fade (c.from);

        if (c.glide)
            fade.glideTo (c.to, c.samples);
        else
            fade.moveTo (c.to, c.samples);

        double worst = 0.0;

        for (int64_t k = 1; k <= c.samples; ++k)
        {
            const double x = static_cast<double> (k) / static_cast<double> (c.samples);
            const double shape = c.glide ? x * x * (3.0 - 2.0 * x) : x;
            const double value = fade.next();
            worst = std::max (worst, std::abs (value - (c.from + (c.to - c.from) * shape)));
            EXPECT_LE (std::abs (value - c.from), std::abs (c.to - c.from)) << "beyond the new value at " << k;
        }

        EXPECT_LT (worst, 1.0e-12);
        EXPECT_EQ (fade.current(), c.to);
        EXPECT_FALSE (fade.isMoving());
        EXPECT_EQ (fade.next(), c.to);
    }

    // A new value arriving during a move: the fade turns without overshooting and lands on it.
    GainFade fade (0.0);
    fade.glideTo (1.0, 1920);

    for (int i = 0; i < 700; ++i)
        fade.next();

    // It stands near 0.3, rising fast: the glide to 0.6 leaves with that slope and never passes 0.6.
    fade.glideTo (0.6, 1920);
    double previous = fade.current();

    for (int i = 0; i < 1920; ++i)
    {
        const double value = fade.next();
        ASSERT_GE (value, previous) << "turned back at " << i;
        ASSERT_LE (value, 0.6) << "beyond the new value at " << i;
        previous = value;
    }

    EXPECT_EQ (previous, 0.6);
}
