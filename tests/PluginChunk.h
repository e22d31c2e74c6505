#pragma once

/*
    The plug-in's own chunk inside the state a VST3 host saves: the host's XML holds the
    component state in base64, which starts with the plug-in's chunk (magic, 32-bit
    length, XML text, a terminating zero), followed by what the format adds.
*/

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vym::test
{

/** The plug-in's chunk inside a host state: its XML and the bytes that follow the chunk. */
struct PluginChunk
{
    std::unique_ptr<juce::XmlElement> state;
    juce::MemoryBlock tail;
};

inline std::unique_ptr<juce::XmlElement> hostXmlOf (const juce::MemoryBlock& hostState)
{
    return juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
}

inline PluginChunk pluginChunkOf (const juce::MemoryBlock& hostState)
{
    constexpr int chunkHeaderSize = 8;
    PluginChunk result;
    const auto host = hostXmlOf (hostState);

    if (host == nullptr || host->getChildByName ("IComponent") == nullptr)
        return result;

    juce::MemoryBlock component;
    component.fromBase64Encoding (host->getChildByName ("IComponent")->getAllSubText());
    const auto chunkSize = chunkHeaderSize + static_cast<size_t> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (component.getData(), 4))) + 1;

    if (chunkSize > component.getSize())
        return result;

    result.state = juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (chunkSize));
    result.tail = juce::MemoryBlock (juce::addBytesToPointer (component.getData(), chunkSize), component.getSize() - chunkSize);
    return result;
}

} // namespace vym::test
