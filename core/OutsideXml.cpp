#include "core/OutsideXml.h"

#include "core/GlobalIds.h"
#include "core/OutsideText.h"
#include "platform/RegularFile.h"

#include <cmath>
#include <cstring>
#include <string>

namespace korv
{
namespace
{
using Byte = unsigned char;

// Walks the text the way JUCE's parser would and says whether it keeps to the plain form in which
// both see the same elements; counts the nesting without recursing. Whatever JUCE would read
// differently, or recover from and read on, is refused.
class PlainXmlScanner
{
public:
    PlainXmlScanner (const char* text, size_t numBytes) : p (text), end (text + numBytes) {}

    bool accepts()
    {
        if (! skipMarkupBetweenItems() || p == end || *p != '<')
            return false;

        int depth = 0;

        for (;;)
        {
            // At the '<' of a start tag.
            ++p;
            bool empty = false;

            if (! startTag (empty))
                return false;

            if (! empty && ++depth > maxOutsideXmlDepth)
                return false;

            if (depth == 0)
                return true;

            for (;;)
            {
                if (! content())
                    return false;

                if (p + 1 < end && p[1] == '/')
                {
                    if (! skipPast (">"))
                        return false;

                    if (--depth == 0)
                        return true; // JUCE reads no further than the root element.

                    continue;
                }

                if (p + 1 < end && p[1] == '!')
                    return false; // A declaration: a document type inside the content.

                break;
            }
        }
    }

    // The span of the root element's attribute of that name, from the name to the closing quote.
    // The value is taken to its closing quote whatever bytes it holds (JUCE's writing never puts
    // the quote inside). False when the start tag holds no such attribute or breaks off before it.
    bool findRootAttribute (const juce::String& name, const char*& from, const char*& to)
    {
        if (! skipMarkupBetweenItems() || p == end || *p != '<')
            return false;

        ++p;

        if (! elementName())
            return false;

        for (;;)
        {
            while (p < end && isSpace (*p))
                ++p;

            const auto* nameStart = p;
            const char* nameEnd = nullptr;
            char quote = 0;

            if (! attributeUpToValue (nameEnd, quote))
                return false; // The tag's end, or something no attribute starts with.

            const auto nameLength = (size_t) (nameEnd - nameStart);
            const auto* closing = static_cast<const char*> (std::memchr (p, quote, (size_t) (end - p)));

            if (closing == nullptr)
                return false;

            p = closing + 1;

            if (nameLength == name.getNumBytesAsUTF8() && std::memcmp (nameStart, name.toRawUTF8(), nameLength) == 0)
            {
                from = nameStart;
                to = p;
                return true;
            }
        }
    }

private:
    const char* p;
    const char* const end;

    // JUCE appends each reference in an attribute value to the value, measuring and copying all of
    // it every time: the product of the two is bounded. A long path of non-ASCII characters,
    // which JUCE writes as numeric references, stays far below.
    static constexpr juce::uint64 maxValueCopying = 64u << 20;

    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith (const char* s) const
    {
        const auto n = std::strlen (s);
        return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
    }

    bool startsWithIgnoringCase (const char* lowerCase, size_t n) const
    {
        for (size_t i = 0; i < n; ++i)
        {
            const char c = lowerCase[i];
            const bool letter = c >= 'a' && c <= 'z';

            if (p[i] != c && ! (letter && p[i] == (char) (c - 'a' + 'A')))
                return false;
        }

        return true;
    }

    bool skipPast (const char* terminator)
    {
        const auto n = std::strlen (terminator);

        for (auto* q = p; (size_t) (end - q) >= n; ++q)
        {
            if (std::memcmp (q, terminator, n) == 0)
            {
                p = q + n;
                return true;
            }
        }

        return false;
    }

    // Comments, processing instructions (the XML declaration among them) and CDATA, from the
    // '<' that starts one; false when the text ends inside it.
    bool skipCommentOrInstruction (bool& skipped)
    {
        skipped = true;

        if (startsWith ("<!--"))
        {
            p += 4;
            return skipPast ("-->");
        }

        if (startsWith ("<?"))
        {
            p += 2;
            return skipPast ("?>");
        }

        skipped = false;
        return true;
    }

    // Before the root element: only whitespace, comments and processing instructions.
    bool skipMarkupBetweenItems()
    {
        for (;;)
        {
            while (p < end && isSpace (*p))
                ++p;

            if (p == end || *p != '<')
                return true;

            bool skipped = false;

            if (! skipCommentOrInstruction (skipped))
                return false;

            if (! skipped)
                return true;
        }
    }

    // An element's name, from its first character.
    bool elementName()
    {
        if (p == end || ! isNameChar (*p))
            return false;

        while (p < end && isNameChar (*p))
            ++p;

        return true;
    }

    // An attribute's name, '=' and opening quote, from the name's first character; leaves p at
    // the value's first byte.
    bool attributeUpToValue (const char*& nameEnd, char& quote)
    {
        if (! elementName())
            return false;

        nameEnd = p;

        while (p < end && isSpace (*p))
            ++p;

        if (p == end || *p != '=')
            return false;

        ++p;

        while (p < end && isSpace (*p))
            ++p;

        if (p == end || (*p != '"' && *p != '\''))
            return false;

        quote = *p++;
        return true;
    }

    // The predefined entities and numeric references to a character; JUCE would expand anything
    // else from a document type or read on past the next ';'.
    bool entity()
    {
        ++p; // '&'

        for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto n = std::strlen (name);

            if ((size_t) (end - p) >= n && startsWithIgnoringCase (name, n))
            {
                p += n;
                return true;
            }
        }

        if (p == end || *p != '#')
            return false;

        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;

        juce::uint32 code = 0;
        int digits = 0;

        for (; p < end && *p != ';'; ++p, ++digits)
        {
            const int value = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (Byte) *p);

            if (value < 0 || (! hex && value > 9) || digits >= (hex ? 6 : 7))
                return false;

            code = code * (hex ? 16u : 10u) + (juce::uint32) value;
        }

        if (p == end || digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        ++p; // ';'
        return true;
    }

    // After the '<' of a start tag: the name, then attributes with quoted values, up to '>' or '/>'.
    bool startTag (bool& empty)
    {
        if (! elementName())
            return false;

        for (;;)
        {
            while (p < end && isSpace (*p))
                ++p;

            if (p == end)
                return false;

            if (*p == '/')
            {
                if (p + 1 == end || p[1] != '>')
                    return false;

                p += 2;
                empty = true;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                empty = false;
                return true;
            }

            const char* nameEnd = nullptr;
            char quote = 0;

            if (! attributeUpToValue (nameEnd, quote))
                return false;

            const auto* valueStart = p;
            juce::uint64 entities = 0;

            while (p < end && *p != quote)
            {
                if (*p == '&')
                {
                    ++entities;

                    if (! entity())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            if (p == end || entities * (juce::uint64) (p - valueStart) > maxValueCopying)
                return false;

            ++p;
        }
    }

    // Text, entities, comments, processing instructions and CDATA, up to the '<' of a tag.
    bool content()
    {
        while (p < end)
        {
            if (*p == '&')
            {
                if (! entity())
                    return false;

                continue;
            }

            if (*p != '<')
            {
                ++p;
                continue;
            }

            bool skipped = false;

            if (! skipCommentOrInstruction (skipped))
                return false;

            if (skipped)
                continue;

            if (startsWith ("<![CDATA["))
            {
                p += 9;

                if (! skipPast ("]]>"))
                    return false;

                continue;
            }

            return true;
        }

        return false; // The text ends inside an element.
    }
};

constexpr size_t byteOrderMarkBytes = 3;

bool startsWithByteOrderMark (const char* text, size_t numBytes)
{
    return numBytes >= byteOrderMarkBytes && (Byte) text[0] == 0xef && (Byte) text[1] == 0xbb && (Byte) text[2] == 0xbf;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* data, size_t numBytes)
{
    if (data == nullptr)
        return {};

    auto* text = static_cast<const char*> (data);

    // The text ends at its first zero byte, as a C string would; looked for within the cap only.
    const auto searched = juce::jmin (numBytes, maxOutsideXmlBytes + 1);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, searched));
    const auto length = zero != nullptr ? (size_t) (zero - text) : numBytes;

    if (length > maxOutsideXmlBytes)
        return {};

    auto* begin = reinterpret_cast<const Byte*> (text);
    auto* finish = begin + length;

    if (startsWithByteOrderMark (text, length))
        begin += byteOrderMarkBytes;

    if (! isValidUtf8 (begin, (size_t) (finish - begin)))
        return {};

    auto* start = reinterpret_cast<const char*> (begin);
    const auto size = (size_t) (finish - begin);

    if (! PlainXmlScanner (start, size).accepts())
        return {};

    return juce::XmlDocument::parse (juce::String::fromUTF8 (start, (int) size));
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    return parseOutsideXml (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> parseStateXml (const void* data, size_t numBytes)
{
    if (auto xml = parseOutsideXml (data, numBytes))
        return xml;

    if (data == nullptr)
        return {};

    auto* text = static_cast<const char*> (data);

    // No more is looked at, or kept, than a text that could pass: one byte past the cap, so
    // that a text too long without the location stays too long.
    const auto limit = maxOutsideXmlBytes + byteOrderMarkBytes + 1;
    const auto length = juce::jmin (numBytes, limit);
    const auto skipped = startsWithByteOrderMark (text, length) ? byteOrderMarkBytes : 0;
    const char* from = nullptr;
    const char* to = nullptr;

    if (! PlainXmlScanner (text + skipped, length - skipped).findRootAttribute (kPresetLocation, from, to))
        return {};

    std::string cut (text, (size_t) (from - text));
    cut.append (to, juce::jmin (numBytes - (size_t) (to - text), limit - cut.size()));
    return parseOutsideXml (cut.data(), cut.size());
}

std::unique_ptr<juce::XmlElement> parseOutsideXmlFile (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock contents;

    if (! platform::readRegularFile (file, juce::jmin (maxBytes, maxOutsideXmlBytes), contents))
        return {};

    return parseOutsideXml (contents.getData(), contents.getSize());
}

std::optional<double> parseFiniteNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();

    auto digits = [&p]
    {
        int n = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            ++n;
        return n;
    };

    if (*p == '+' || *p == '-')
        ++p;

    int mantissa = digits();

    if (*p == '.')
    {
        ++p;
        mantissa += digits();
    }

    if (mantissa == 0)
        return std::nullopt;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        if (digits() == 0)
            return std::nullopt;
    }

    if (! p.isEmpty())
        return std::nullopt;

    // JUCE's own reading: the same value its conversions give, whatever the locale.
    const auto value = trimmed.getDoubleValue();

    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}
} // namespace korv
