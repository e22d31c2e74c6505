#pragma once

/*
    The plug-in's own chunk inside the state a VST3 host saves: the host's XML holds the
    component state in base64, which starts with the plug-in's chunk (magic, 32-bit
    length, XML text, a terminating zero), followed by what the format adds.
*/

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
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

/** The host state with the plug-in's chunk replaced by one of the given state: in the VST3
    host's XML (component state in base64), or in the VST2 host's bank ("VC2!" onwards, its
    size in the four big-endian bytes before it). */
inline juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const juce::XmlElement& state)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (state, chunk);

    if (auto host = hostXmlOf (hostState); host != nullptr && host->getChildByName ("IComponent") != nullptr)
    {
        const auto tail = pluginChunkOf (hostState).tail;
        chunk.append (tail.getData(), tail.getSize());
        auto* component = host->getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (chunk.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*host, result);
        return result;
    }

    const auto* bytes = static_cast<const char*> (hostState.getData());

    for (size_t i = 4; i + 4 < hostState.getSize(); ++i)
    {
        if (std::memcmp (bytes + i, "VC2!", 4) == 0)
        {
            juce::MemoryBlock result (bytes, i);
            const auto size = juce::ByteOrder::swapIfLittleEndian (static_cast<juce::uint32> (chunk.getSize()));
            result.copyFrom (&size, static_cast<int> (i - 4), sizeof (size));
            result.append (chunk.getData(), chunk.getSize());
            return result;
        }
    }

    return {};
}

} // namespace vym::test
