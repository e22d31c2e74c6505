#pragma once

/*
    Reading XML that comes from outside: patch files, window settings, the controller
    map and host state.

    The framework's parser follows document type declarations (entities that refer to
    files or to themselves), descends recursively into nested elements, loops forever on
    some processing instructions and reads past the end of its text on some malformed
    input (bytes that are not UTF-8, an unterminated character reference). None of VYM's
    documents needs any of that, so such documents are refused before they reach the parser. Numbers are read here too, without the
    framework's reader, which overflows on long exponents.
*/

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace XmlInput
{
    /** Deepest element nesting accepted; VYM's own documents nest at most four levels. */
    constexpr int maxDepth = 32;

    /** True when the text holds elements, text, comments and CDATA sections only (after an
        optional XML declaration: no document type, no processing instruction), with every
        comment and CDATA section closed and elements nested at most limit deep. */
    bool hasPlainStructure (const juce::String& text, int limit = maxDepth);

    /** Text from bytes that must be UTF-8 (a leading byte order mark is skipped); nothing
        when they are not. */
    std::optional<juce::String> readUtf8 (const void* data, size_t size);

    /** The largest file read: VYM's own documents are a few kilobytes. */
    constexpr size_t maxFileBytes = 1024 * 1024;

    /** The bytes of a regular file of at most maxBytes; nothing for a missing or unreadable
        file, anything that is not a regular file (a folder, a named pipe, a device) and a
        larger file. It never waits for a writer. */
    std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes = maxFileBytes);

    /** A regular file's content (readRegularFile): UTF-8, or UTF-16 with a byte order mark;
        nothing when the file cannot be read or its bytes are not text in one of these forms. */
    std::optional<juce::String> readTextFile (const juce::File& file);

    /** readTextFile, or, when the bytes are not text in those forms, every byte read as
        Latin-1 (so that an odd byte in a comment does not cost the rest). Nothing when the
        file is not a readable regular file of at most maxFileBytes. */
    std::optional<juce::String> readTextFileOrLatin1 (const juce::File& file);

    /** Parses a document; nullptr when it is not well-formed, fails hasPlainStructure, or
        holds a character reference that is not a terminated reference to a character.
        Text elements of white space only are dropped. */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** Reads and parses a file; nullptr when it is missing, unreadable or refused by parse(). */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    /** Unwraps the framework's binary XML chunk ("VC2!", 32-bit little-endian text length,
        UTF-8 text, a terminating zero) and parses its text; nullptr for anything shorter
        than 9 bytes, without the magic number, with a length of 0 or above 2^31 - 1, with
        text that is not valid UTF-8, or text refused by parse(). */
    std::unique_ptr<juce::XmlElement> parseBinaryChunk (const void* data, int sizeInBytes);

    /** Reads text like atoi: leading white space, an optional sign, then decimal digits up to
        the first other character; 0 when no digit stands there. Values beyond the int range
        saturate instead of overflowing. */
    int leadingInt (const juce::String& text);

    /** Reads a decimal number like juce::String::getDoubleValue: leading white space, an
        optional sign, digits with an optional fraction and exponent, or "inf" / "nan";
        0 when no number stands there. Too large a magnitude gives an infinity, too small 0. */
    double readNumber (const juce::String& text);

    /** The first child element whose tag equals name, ignoring letter case; nullptr if none. */
    juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, juce::StringRef name);
} // namespace XmlInput
