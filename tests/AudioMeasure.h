#pragma once

/*
    Small measurements for audio tests: level, frequency by zero crossings or by
    autocorrelation, onset, duty cycle and the amplitude of a known tone. Signals are
    plain vectors of doubles.
*/

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace vym::test
{

using Signal = std::vector<double>;

/** Root mean square of samples [begin, end). */
inline double rms (const Signal& x, size_t begin = 0, size_t end = static_cast<size_t> (-1))
{
    end = std::min (end, x.size());

    if (begin >= end)
        return 0.0;

    double sum = 0.0;

    for (size_t i = begin; i < end; ++i)
        sum += x[i] * x[i];

    return std::sqrt (sum / static_cast<double> (end - begin));
}

/** Times in seconds of the rising zero crossings (linearly interpolated). A crossing only
    counts after the signal has been below -hysteresis, so ripple near zero is not counted twice. */
inline std::vector<double> risingCrossings (const Signal& x, double sampleRate, double hysteresis = 1.0e-3)
{
    std::vector<double> times;
    bool armed = false;

    for (size_t i = 1; i < x.size(); ++i)
    {
        if (x[i - 1] < -hysteresis)
            armed = true;

        if (armed && x[i - 1] < 0.0 && x[i] >= 0.0)
        {
            const double fraction = -x[i - 1] / (x[i] - x[i - 1]);
            times.push_back ((static_cast<double> (i - 1) + fraction) / sampleRate);
            armed = false;
        }
    }

    return times;
}

/** Mean frequency between the first and the last rising zero crossing; 0 with fewer than two. */
inline double crossingFrequency (const Signal& x, double sampleRate, double hysteresis = 1.0e-3)
{
    const auto times = risingCrossings (x, sampleRate, hysteresis);

    if (times.size() < 2)
        return 0.0;

    return static_cast<double> (times.size() - 1) / (times.back() - times.front());
}

/** The MIDI note (with fractions) that samples [begin, end) sound, by their zero crossings; 0
    where their level is at or below floor (nothing sounds) or the span is empty. */
inline double noteHeard (const Signal& x, size_t begin, size_t end, double sampleRate, double floor)
{
    end = std::min (end, x.size());

    if (begin >= end)
        return 0.0;

    const Signal window (x.begin() + static_cast<std::ptrdiff_t> (begin), x.begin() + static_cast<std::ptrdiff_t> (end));
    const double hz = rms (window) > floor ? crossingFrequency (window, sampleRate) : 0.0;
    return hz > 0.0 ? 69.0 + 12.0 * std::log2 (hz / 440.0) : 0.0;
}

/** Instantaneous frequency from the spacing of rising zero crossings: (time in seconds, Hz)
    pairs, each at the middle of its period. */
inline std::vector<std::pair<double, double>> frequencyTrack (const Signal& x, double sampleRate)
{
    const auto times = risingCrossings (x, sampleRate);
    std::vector<std::pair<double, double>> track;

    for (size_t i = 1; i < times.size(); ++i)
        track.emplace_back (0.5 * (times[i] + times[i - 1]), 1.0 / (times[i] - times[i - 1]));

    return track;
}

/** The track's frequency at a time, interpolated; 0 beyond its end. */
inline double frequencyAt (const std::vector<std::pair<double, double>>& track, double time)
{
    for (size_t i = 1; i < track.size(); ++i)
    {
        if (track[i].first >= time)
        {
            const auto& [t0, f0] = track[i - 1];
            const auto& [t1, f1] = track[i];
            return f0 + (f1 - f0) * (time - t0) / (t1 - t0);
        }
    }

    return 0.0;
}

/** The lag in samples (minLag ... maxLag) at which the signal best matches itself: the peak
    of the shortest lag whose normalised autocorrelation comes within 0.02 of the best one. */
inline size_t autocorrelationPeriod (const Signal& x, size_t minLag, size_t maxLag)
{
    std::vector<double> correlation (maxLag + 1, 0.0);
    double best = -1.0;

    for (size_t lag = minLag; lag <= maxLag && lag < x.size(); ++lag)
    {
        double sum = 0.0, energyA = 0.0, energyB = 0.0;

        for (size_t i = 0; i + lag < x.size(); ++i)
        {
            sum += x[i] * x[i + lag];
            energyA += x[i] * x[i];
            energyB += x[i + lag] * x[i + lag];
        }

        correlation[lag] = sum / std::sqrt (energyA * energyB + 1.0e-30);
        best = std::max (best, correlation[lag]);
    }

    for (size_t lag = minLag; lag <= maxLag; ++lag)
    {
        if (correlation[lag] < best - 0.02)
            continue;

        while (lag < maxLag && correlation[lag + 1] > correlation[lag])
            ++lag;

        return lag;
    }

    return 0;
}

/** The samples in [begin, end) at which the signal rises into a new note: the level of the
    10 ms (at 48 kHz) after the sample is four times (12 dB) that of the 10 ms before it, and
    above the floor. Samples are tried every millisecond; a rise counts once. */
inline std::vector<int64_t> onsetsBetween (const Signal& x, int64_t begin, int64_t end, double floor)
{
    constexpr int64_t window = 480, hop = 48;
    std::vector<int64_t> found;

    for (int64_t t = std::max (begin, window); t + window <= end; t += hop)
    {
        const auto at = static_cast<size_t> (t), w = static_cast<size_t> (window);
        const double after = rms (x, at, at + w);

        if (after > floor && after > 4.0 * rms (x, at - w, at))
        {
            found.push_back (t);
            t += 2 * window;
        }
    }

    return found;
}

/** Index of the first sample that is not exactly 0; the size when there is none. */
inline size_t firstNonZero (const Signal& x)
{
    const auto it = std::find_if (x.begin(), x.end(), [] (double v) { return v != 0.0; });
    return static_cast<size_t> (it - x.begin());
}

/** The value below which the given share (0 ... 1) of the samples lie. */
inline double percentile (Signal x, double share)
{
    if (x.empty())
        return 0.0;

    const auto index = static_cast<size_t> (share * static_cast<double> (x.size() - 1));
    std::nth_element (x.begin(), x.begin() + static_cast<std::ptrdiff_t> (index), x.end());
    return x[index];
}

/** Share of samples above a threshold. */
inline double shareAbove (const Signal& x, double threshold)
{
    if (x.empty())
        return 0.0;

    const auto count = std::count_if (x.begin(), x.end(), [threshold] (double v) { return v > threshold; });
    return static_cast<double> (count) / static_cast<double> (x.size());
}

/** Duty cycle of a two-level wave: the share of samples above the middle between its levels
    (taken as the 5th and 95th percentiles), so that smoothed edges count evenly. */
inline double dutyCycle (const Signal& x)
{
    return shareAbove (x, 0.5 * (percentile (x, 0.05) + percentile (x, 0.95)));
}

/** RMS of consecutive windows of the given length. */
inline std::vector<double> windowedRms (const Signal& x, size_t window)
{
    std::vector<double> levels;

    for (size_t begin = 0; begin + window <= x.size(); begin += window)
        levels.push_back (rms (x, begin, begin + window));

    return levels;
}

/** Amplitude of the sinusoid of the given frequency in samples [begin, end), by projection onto
    its sine and cosine; exact when the range holds whole periods. */
inline double toneAmplitude (const Signal& x, double frequency, double sampleRate, size_t begin = 0,
                             size_t end = static_cast<size_t> (-1))
{
    end = std::min (end, x.size());

    if (begin >= end)
        return 0.0;

    const double step = 2.0 * std::numbers::pi * frequency / sampleRate;
    double sine = 0.0, cosine = 0.0;

    for (size_t i = begin; i < end; ++i)
    {
        sine += x[i] * std::sin (step * static_cast<double> (i));
        cosine += x[i] * std::cos (step * static_cast<double> (i));
    }

    const double scale = 2.0 / static_cast<double> (end - begin);
    return std::hypot (sine * scale, cosine * scale);
}

/** In-place radix-2 FFT (the size is a power of two). */
inline void fft (std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (x[i], x[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * std::numbers::pi / static_cast<double> (length));

        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0);

            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto a = x[start + k], b = w * x[start + k + length / 2];
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
            }
        }
    }
}

} // namespace vym::test
