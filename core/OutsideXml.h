#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace korv
{
// Bounds for XML from outside: a host's state, a preset file, the preferences file. Our own
// files are a few kilobytes and at most 4 levels deep.
inline constexpr size_t maxOutsideXmlBytes = 1 << 20;
inline constexpr int maxOutsideXmlDepth = 32;

// Parses XML that comes from outside, read up to its first zero byte. JUCE's parser recurses once
// per level, reads past a truncated UTF-8 sequence, expands entities from a document type and
// reads files that one names; so the text reaches it only when it is at most maxOutsideXmlBytes
// long, is valid UTF-8 (a leading byte-order mark is skipped), nests no deeper than
// maxOutsideXmlDepth and keeps to the plain form JUCE writes (no document type, only the
// predefined and numeric entities, nothing malformed in tags). Anything else gives null, as
// text that does not parse does.
std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* text, size_t numBytes);
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);

// A plug-in state. Read as above; when that refuses it, read once more without the root
// element's preset location, so that a state whose location alone is no text (a folder name that
// is no UTF-8, as earlier builds saved it, or a damaged one) still gives its values. Damage
// anywhere else is refused as before.
std::unique_ptr<juce::XmlElement> parseStateXml (const void* text, size_t numBytes);

// The same for a file, read only when it is a regular file of at most maxBytes.
std::unique_ptr<juce::XmlElement> parseOutsideXmlFile (const juce::File& file, size_t maxBytes = maxOutsideXmlBytes);

// The value of a decimal number written as text ("-4.5", " 1e-05"), when it is finite; nothing for
// anything else ("junk", "", "0,5", "nan", "1e999"), which JUCE's conversions would read as 0 or
// as a non-finite value.
std::optional<double> parseFiniteNumber (const juce::String& text);
} // namespace korv
