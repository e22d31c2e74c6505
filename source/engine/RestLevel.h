#pragma once

/**
    The engine's bound of silence: an amplitude of 1e-6 of full scale (-120 dB), the bound within
    which two renders count as the same sound. What a unit could still add below it can no longer
    be heard: a released note, or an effect whose output and state have come within it of silence
    or of a steady value, rests and costs what it costs at idle until a note, its input or a
    setting wakes it.
*/
namespace RestLevel
{
    inline constexpr double amplitude = 1.0e-6;
}
