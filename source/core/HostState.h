#pragma once

/*
    What a host state may bring in before it becomes the processor's state tree.

    A chunk comes from a project file, possibly written by another machine or another
    version, or crafted. Only what the processor itself writes is kept: the "PARAM" child of
    each host parameter (its "id" and a finite "value" within the parameter's range, as patch
    values are read), and the known properties of "PRESET", "PLUGINPROPERTIES", "LOCKS" and
    "SEQUENCES" with its two sequences. Anything else (other children, other attributes,
    text content) is dropped, so that no later save has to carry it. Chunks far larger than
    any the processor writes are refused before they are parsed.
*/

#include <juce_audio_processors/juce_audio_processors.h>

namespace HostState
{
    /** The largest chunk accepted; the processor's own are a few tens of kilobytes. */
    constexpr int maxChunkBytes = 256 * 1024;

    /** The state of the element (tag "PARAMETERS") with only the known children and
        attributes, each known child once; the work is linear in the element's size. */
    juce::XmlElement keepKnown (const juce::XmlElement& state, juce::AudioProcessorValueTreeState& parameters);
} // namespace HostState
