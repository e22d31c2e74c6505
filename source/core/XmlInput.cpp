/*
 * Screens and reads XML from outside before the framework's parser sees it. File bytes come
 * through readRegularFile and are decoded to text by decodeText or readUtf8. parse() then runs
 * hasOnlyValidCharacterReferences and hasPlainStructure, and hands the text to juce::XmlDocument
 * only when both pass. parseFile and parseBinaryChunk both end in parse(); the binary path first
 * checks an eight-byte header and then takes its UTF-8 text. readNumber and leadingInt read
 * numbers without the framework's conversions, and leadingInt relies on leadingIntOf, which
 * saturates instead of overflowing.
 */
#include "XmlInput.h"

#include "NativeFileNames.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace XmlInput
{

namespace
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!"
    // Four bytes of magic number followed by a four-byte little-endian text length; the text
    // starts right after them.
    constexpr int binaryHeaderSize = 8;

    using Pointer = juce::String::CharPointerType;

    /** Moves text past the next occurrence of terminator; false when there is none. */
    bool skipPast (Pointer& text, const char* terminator)
    {
        // indexOf gives the terminator's offset from text, or -1; on failure text is left where it
        // was.
        const auto found = text.indexOf (juce::CharPointer_ASCII (terminator));

        if (found < 0)
            return false;

        // Steps past the match and the terminator itself: for "-->" found at offset 4, text moves
        // 7 characters.
        text += found + static_cast<int> (std::strlen (terminator));
        return true;
    }

    enum class Tag { open, selfClosing, malformed };

    /** Moves text past the end of a tag: the first '>' outside a quoted attribute value.
        A '<' before it, a quote that does not open a value (after '=') or no end at all
        make the tag malformed. */
    Tag skipTag (Pointer& text)
    {
        // quote holds the quote character of the attribute value being read, 0 outside one;
        // previous is the last non-white-space character outside a value, so in a = "x" the quote
        // still counts as following '='.
        juce::juce_wchar quote = 0;
        juce::juce_wchar previous = 0;

        while (! text.isEmpty())
        {
            const auto c = text.getAndAdvance();

            // A '<' anywhere, even inside a quoted value, ends the scan as malformed, so an
            // unclosed tag cannot swallow the next one.
            if (c == '<')
                return Tag::malformed;

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;

                continue;
            }

            if (c == '"' || c == '\'')
            {
                if (previous != '=')
                    return Tag::malformed;

                quote = c;
            }
            else if (c == '>')
            {
                // A closing tag such as "</a>" also returns open; the caller tells it apart by the
                // character after '<'.
                return previous == '/' ? Tag::selfClosing : Tag::open;
            }

            if (! juce::CharacterFunctions::isWhitespace (c))
                previous = c;
        }

        // The text ran out inside the tag.
        return Tag::malformed;
    }

    bool isCharacter (juce::int64 code) noexcept
    {
        // The Char production of XML 1.0: tab, line feed, carriage return and the Unicode ranges
        // without surrogates, U+FFFE, U+FFFF and the other control characters.
        return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff)
            || (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
    }

    /** Every "&#" starts a reference "&#digits;" or "&#xhexdigits;" to a character. */
    bool hasOnlyValidCharacterReferences (const juce::String& text)
    {
        // Eight digits cover every code point up to 0x10FFFF in both bases and keep code far from
        // int64 overflow; a ninth digit leaves digits at 9, which refuses the text.
        constexpr int maxDigits = 8;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            // Any character that does not start "&#" is passed over; p already points past the '&'
            // when the '#' is checked.
            if (p.getAndAdvance() != '&' || *p != '#')
                continue;

            ++p;
            const bool hex = *p == 'x' || *p == 'X';

            if (hex)
                ++p;

            juce::int64 code = 0;
            int digits = 0;

            for (; digits <= maxDigits; ++digits, ++p)
            {
                const auto value = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                       : (juce::CharacterFunctions::isDigit (*p) ? static_cast<int> (*p - '0') : -1);

                if (value < 0)
                    break;

                code = code * (hex ? 16 : 10) + value;
            }

            // Refused: "&#;" (no digits), more than eight digits, a reference that does not end in
            // ';' such as "&#65 ", and one to a non-character such as "&#0;" or "&#xD800;".
            if (digits == 0 || digits > maxDigits || *p != ';' || ! isCharacter (code))
                return false;
        }

        return true;
    }

    /** atoi without overflow: white space, sign, digits; the magnitude saturates above 2^31. */
    juce::int64 leadingIntOf (std::string_view text)
    {
        // A cap of 2^31 lets the caller's clamp still see an out-of-range value, and -2^31 is
        // exactly int's minimum.
        constexpr juce::int64 limit = static_cast<juce::int64> (std::numeric_limits<int>::max()) + 1;
        size_t i = 0;

        while (i < text.size() && juce::CharacterFunctions::isWhitespace (text[i]))
            ++i;

        // Only one sign is taken: "--5" stops at the second '-' and gives 0.
        const bool negative = i < text.size() && text[i] == '-';

        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;

        juce::int64 value = 0;

        for (; i < text.size() && juce::CharacterFunctions::isDigit (text[i]); ++i)
            value = juce::jmin (limit, value * 10 + (text[i] - '0'));

        return negative ? -value : value;
    }

    /** For a number that does not fit a double: whether it is too large (rather than too small). */
    bool isTooLarge (std::string_view token)
    {
        // For "123.4e5" integerDigits becomes 3, so the first significant digit stands at 10^2;
        // for "0.0012" two leading fraction zeros are counted and it stands at 10^-3.
        juce::int64 integerDigits = 0;
        juce::int64 leadingFractionZeros = 0;
        bool significant = false;
        bool fraction = false;
        size_t i = 0;

        // The decimal position of the first significant digit, from the mantissa.
        for (; i < token.size() && (juce::CharacterFunctions::isDigit (token[i]) || token[i] == '.'); ++i)
        {
            if (token[i] == '.')
            {
                fraction = true;
                continue;
            }

            significant = significant || token[i] != '0';

            if (! fraction && significant)
                ++integerDigits;
            else if (fraction && ! significant)
                ++leadingFractionZeros;
            else if (fraction)
                break;
        }

        // Skips the rest of the mantissa up to the exponent marker, if there is one.
        while (i < token.size() && token[i] != 'e' && token[i] != 'E')
            ++i;

        // The exponent is limited to +-10^6 so that magnitude + exponent cannot overflow; without
        // characters after the marker it counts as 0.
        const auto exponent = i + 1 < token.size() ? juce::jlimit<juce::int64> (-1000000, 1000000, leadingIntOf (token.substr (i + 1))) : 0;
        const auto magnitude = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
        // Example: "1e400" gives 0 + 400 > 0, too large; "1e-400" gives -400, too small.
        return magnitude + exponent > 0;
    }
} // namespace

std::optional<juce::String> readUtf8 (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    // The UTF-8 byte order mark is dropped before validation, so it never reaches the text.
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    // The framework's UTF-8 functions take int lengths, so larger sizes are refused here.
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return std::nullopt;

    // Empty input, with or without a byte order mark, gives an empty string rather than nothing,
    // before the pointer is looked at.
    if (size == 0)
        return juce::String();

    // Validation comes before conversion, so invalid bytes give nothing instead of being
    // converted.
    if (bytes == nullptr || ! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size)))
        return std::nullopt;

    return juce::String::fromUTF8 (bytes, static_cast<int> (size));
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes)
{
    const auto path = NativeFileNames::nativePath (file);

    if (path.empty())
        return std::nullopt;

    // Opened without waiting (a named pipe would block until a writer came), then checked
    // on the open descriptor, so that what is read is the regular file that was checked.
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return std::nullopt;

    std::optional<juce::MemoryBlock> result;
    struct stat info {};

    // Type and size come from fstat on the same descriptor; a folder, pipe, device or a file above
    // maxBytes gives nothing, and the descriptor is still closed below.
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && static_cast<juce::uint64> (info.st_size) <= maxBytes)
    {
        // Sized from the stat result; a file that grows meanwhile is read only up to that size.
        juce::MemoryBlock bytes (static_cast<size_t> (info.st_size));
        size_t done = 0;

        while (done < bytes.getSize())
        {
            const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + done, bytes.getSize() - done);

            // A read interrupted by a signal is retried; any other error, or end of file, stops
            // with the bytes read so far.
            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                break;

            done += static_cast<size_t> (n);
        }

        // A file that shrank while being read gives what it still held.
        bytes.setSize (done);
        result = std::move (bytes);
    }

    ::close (fd);
    // Nothing unless the fstat checks passed; after a read error it still holds the bytes read
    // before it.
    return result;
}

namespace
{
    /** UTF-16 with a byte order mark, or UTF-8; nothing for other bytes. */
    std::optional<juce::String> decodeText (const juce::MemoryBlock& bytes)
    {
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        // Either UTF-16 byte order mark, little-endian (FF FE) or big-endian (FE FF), selects the
        // stream's whole-text reader for decoding.
        const bool utf16 = bytes.getSize() >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff));

        if (utf16)
        {
            juce::MemoryInputStream in (bytes, false);
            return in.readEntireStreamAsString();
        }

        // Everything else must be valid UTF-8, optionally with its own byte order mark.
        return readUtf8 (bytes.getData(), bytes.getSize());
    }
} // namespace

std::optional<juce::String> readTextFile (const juce::File& file)
{
    const auto bytes = readRegularFile (file);
    // A file that cannot be read and bytes that are not text both give nothing.
    return bytes.has_value() ? decodeText (*bytes) : std::nullopt;
}

std::optional<juce::String> readTextFileOrLatin1 (const juce::File& file)
{
    const auto bytes = readRegularFile (file);

    if (! bytes.has_value())
        return std::nullopt;

    // Valid UTF-8 or UTF-16 is used as decoded; only other bytes fall through to Latin-1.
    if (auto text = decodeText (*bytes))
        return text;

    // Each byte is the character of its value, written as UTF-8 (two bytes above 127).
    std::string utf8;
    // At most two UTF-8 bytes per input byte, so one reservation covers the whole conversion.
    utf8.reserve (bytes->getSize() * 2);

    for (size_t i = 0; i < bytes->getSize(); ++i)
    {
        const auto byte = static_cast<unsigned char> ((*bytes)[i]);

        if (byte < 0x80)
        {
            utf8.push_back (static_cast<char> (byte));
        }
        else
        {
            // Example: byte 0xE9 becomes 0xC3 0xA9, since 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 |
            // (0xE9 & 0x3F) = 0xA9.
            utf8.push_back (static_cast<char> (0xc0 | (byte >> 6)));
            utf8.push_back (static_cast<char> (0x80 | (byte & 0x3f)));
        }
    }

    // The size fits int, because the file holds at most maxFileBytes and each byte becomes at most
    // two.
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}

bool hasPlainStructure (const juce::String& text, int limit)
{
    auto p = text.getCharPointer();
    // White space may stand before the declaration.
    p.incrementToEndOfWhitespace();

    // The XML declaration may open the document; no other processing instruction may follow.
    if (p.compareUpTo (juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        if (! skipPast (p, "?>"))
            return false;

    // Counts open elements: an opening tag adds one, a closing tag removes one, a self-closing tag
    // leaves it as it is; only the upper limit is checked.
    int depth = 0;

    while (! p.isEmpty())
    {
        // Text outside markup is passed over character by character; only '<' starts something to
        // check.
        if (p.getAndAdvance() != '<')
            continue;

        // The character after '<' tells a closing tag ('/') from a declaration or instruction ('?'
        // or '!').
        const auto next = *p;

        // Comments and CDATA sections are skipped whole, so a '<' inside them is not taken for a
        // tag.
        if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
        {
            if (! skipPast (p, "-->"))
                return false;
        }
        else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
        {
            if (! skipPast (p, "]]>"))
                return false;
        }
        else if (next == '?' || next == '!')
        {
            // Any other "<?" (an instruction after the start, or a second declaration) and any
            // other "<!" (such as a document type declaration) refuse the document.
            return false;
        }
        else
        {
            // Closing tags go through skipTag too, so a '<' or a stray quote in them is refused as
            // well.
            const auto tag = skipTag (p);

            if (tag == Tag::malformed)
                return false;

            if (next == '/')
                --depth;
            else if (tag == Tag::open && ++depth > limit)
                return false;
        }
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    // Both checks run on the whole text before the framework's parser is constructed, so refused
    // input never reaches it.
    if (! hasOnlyValidCharacterReferences (text) || ! hasPlainStructure (text))
        return {};

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();

    // The reported error decides, not only the returned pointer: any parse error gives nullptr.
    if (document.getLastParseError().isNotEmpty())
        return {};

    return element;
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    const auto text = readTextFile (file);
    return text.has_value() ? parse (*text) : nullptr;
}

std::unique_ptr<juce::XmlElement> parseBinaryChunk (const void* data, int sizeInBytes)
{
    // At least nine bytes: the header plus one byte of text.
    if (data == nullptr || sizeInBytes <= binaryHeaderSize)
        return {};

    if (juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return {};

    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    // A length of 0, or one that would be negative as an int, is refused.
    if (length == 0 || length > static_cast<juce::uint32> (std::numeric_limits<int>::max()))
        return {};

    // The text is cut to the bytes actually given, so a length field larger than the chunk is
    // never followed: length 100 in a 50-byte chunk reads 42 bytes.
    const auto textBytes = juce::jmin (sizeInBytes - binaryHeaderSize, static_cast<int> (length));
    const auto text = readUtf8 (juce::addBytesToPointer (data, binaryHeaderSize), static_cast<size_t> (textBytes));
    return text.has_value() ? parse (*text) : nullptr;
}

double readNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();

    // The sign is taken by hand because from_chars accepts no leading '+'; it is applied at the
    // end, so "-1e400" gives minus infinity.
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    // The view runs to the end of the string's UTF-8 bytes; from_chars stops at the first
    // character that cannot continue the number.
    const std::string_view rest (p.getAddress());

    // A second sign, as in "+-3" or "--3", gives 0 instead of being read by from_chars.
    if (rest.empty() || rest.front() == '-' || rest.front() == '+')
        return 0.0;

    double value = 0.0;
    // chars_format::general accepts fixed and scientific notation but not hex; from_chars also
    // reads "inf" and "nan" in any letter case.
    const auto [end, error] = std::from_chars (rest.data(), rest.data() + rest.size(), value, std::chars_format::general);

    if (error == std::errc::invalid_argument)
        return 0.0;

    // On out-of-range, from_chars leaves value unchanged and end past the whole number, so the
    // consumed token decides: "1e999" gives infinity, "1e-999" gives 0.
    if (error == std::errc::result_out_of_range)
        value = isTooLarge (std::string_view (rest.data(), static_cast<size_t> (end - rest.data())))
                    ? std::numeric_limits<double>::infinity() : 0.0;

    return negative ? -value : value;
}

int leadingInt (const juce::String& text)
{
    // Digits and signs are ASCII, so scanning the UTF-8 bytes reads the same characters.
    const auto value = leadingIntOf (text.toRawUTF8());
    // The saturated magnitude 2^31 is clamped to int's maximum; -2^31 is exactly int's minimum.
    return static_cast<int> (juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value));
}

juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, juce::StringRef name)
{
    // The first match in child order wins.
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}

} // namespace XmlInput
