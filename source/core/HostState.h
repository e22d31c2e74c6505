#pragma once

/*
    What a host state may bring in before it becomes the processor's state tree.

    A chunk comes from a project file, possibly written by another machine or another
    version, so its XML is made safe for the tree first: text content (which a tree
    cannot hold) is dropped, and every parameter value is made a finite number within its
    parameter's range, as patch values are.
*/

#include <juce_audio_processors/juce_audio_processors.h>

namespace HostState
{
    /** Drops text content at every level and clamps the "value" of every child whose "id"
        names a host parameter (values that are not numbers read as 0). */
    void sanitise (juce::XmlElement& state, juce::AudioProcessorValueTreeState& parameters);
} // namespace HostState
