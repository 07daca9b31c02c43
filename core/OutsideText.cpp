/*
 * Checks and filters UTF-8 bytes. characterLength measures the one well-formed character at a
 * position, or gives 0. isValidUtf8 and walkCharacters step through bytes with it. Validation,
 * stripping, escaping for display and reading a text file all rest on that same rule.
 */
#include "core/OutsideText.h"

#include "platform/RegularFile.h"

#include <cstring>

namespace korv
{
namespace
{
using Byte = unsigned char;

// The length (1 to 4) of the well-formed character that starts at p, or 0 when none does.
size_t characterLength (const Byte* p, const Byte* end)
{
    // The caller guarantees p < end, so reading the lead byte is in range.
    const Byte lead = *p;

    if (lead < 0x80)
        return 1;

    size_t length = 0;
    // These bounds hold for most lead bytes; the four special leads below narrow them.
    Byte low = 0x80, high = 0xbf; // the range the second byte may take

    // Example: E0 9F BF has a second byte below A0, so it gives 0 as an overlong form.
    if (lead >= 0xc2 && lead <= 0xdf)      length = 2;
    else if (lead == 0xe0)                 { length = 3; low = 0xa0; }  // overlong below
    else if (lead == 0xed)                 { length = 3; high = 0x9f; } // surrogates above
    else if (lead >= 0xe1 && lead <= 0xef) length = 3;
    else if (lead == 0xf0)                 { length = 4; low = 0x90; }  // overlong below
    else if (lead == 0xf4)                 { length = 4; high = 0x8f; } // past U+10FFFF above
    else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
    else return 0;

    // The length is checked before p[1] is read, so a lead byte in the last position never reads
    // past end.
    if ((size_t) (end - p) < length || p[1] < low || p[1] > high)
        return 0;

    // Only the second byte has a narrowed range; later bytes need only be continuation bytes.
    for (size_t k = 2; k < length; ++k)
        if (p[k] < 0x80 || p[k] > 0xbf)
            return 0;

    return length;
}

// Walks the bytes, handing each well-formed character to `keep` and each other byte to `other`.
template <typename Keep, typename Other>
void walkCharacters (const std::string& bytes, Keep&& keep, Other&& other)
{
    auto* const begin = reinterpret_cast<const Byte*> (bytes.data());
    auto* const end = begin + bytes.size();

    for (auto* p = begin; p < end;)
    {
        const auto length = characterLength (p, end);

        // An invalid byte is passed on alone, and the scan resumes at the very next byte. So C0 AF
        // gives two calls of other.
        if (length == 0)
        {
            other (*p);
            ++p;
            continue;
        }

        keep (p, length);
        p += length;
    }
}
} // namespace

bool isValidUtf8 (const void* data, size_t numBytes)
{
    // An empty input counts as valid.
    if (numBytes == 0)
        return true;

    auto* p = static_cast<const Byte*> (data);
    auto* const end = p + numBytes;

    while (p < end)
    {
        const auto length = characterLength (p, end);

        if (length == 0)
            return false;

        p += length;
    }

    return true;
}

bool isStorableText (const juce::String& text)
{
    return isValidUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::string keepValidUtf8 (const std::string& bytes)
{
    std::string kept;
    // The output is never longer than the input, so one reservation is enough.
    kept.reserve (bytes.size());
    walkCharacters (
        bytes, [&kept] (const Byte* p, size_t length) { kept.append (reinterpret_cast<const char*> (p), length); },
        [] (Byte) {});
    return kept;
}

std::string escapeForDisplay (const std::string& bytes)
{
    std::string shown;
    auto escape = [&shown] (Byte b)
    {
        static constexpr char digits[] = "0123456789ABCDEF";
        shown += "\\x";
        // High nibble first: byte 0xC0 becomes \xC0.
        shown += digits[b >> 4];
        shown += digits[b & 0x0f];
    };
    walkCharacters (
        bytes,
        [&] (const Byte* p, size_t length)
        {
            // Only one-byte controls and DEL are escaped. Multi-byte characters, C2 80 among them,
            // are kept as they are.
            if (length == 1 && (*p < 0x20 || *p == 0x7f))
                escape (*p);
            else
                shown.append (reinterpret_cast<const char*> (p), length);
        },
        escape);
    return shown;
}

std::optional<juce::String> readOutsideTextFile (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock contents;

    // A file that cannot be read gives nullopt, never an empty string.
    if (! platform::readRegularFile (file, maxBytes, contents))
        return std::nullopt;

    const auto size = contents.getSize();

    // An empty file gives empty text rather than nullopt.
    if (size == 0)
        return juce::String();

    const auto* data = static_cast<const char*> (contents.getData());

    // isValidUtf8 accepts zero bytes, so they are searched for separately.
    if (std::memchr (data, 0, size) != nullptr || ! isValidUtf8 (data, size))
        return std::nullopt;

    return juce::String::fromUTF8 (data, (int) size);
}
} // namespace korv
