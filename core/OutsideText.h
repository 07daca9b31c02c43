#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace korv
{
// Bytes from outside (files, replies) become text only through these. JUCE's strings take their
// bytes as UTF-8 on trust: walking a malformed sequence can step past the end of the buffer (a
// store file of the two bytes BA 01 crashed the tokeniser).

// True when the bytes are well-formed UTF-8: no lone continuation byte, no sequence cut short,
// no overlong form, no surrogate, nothing past U+10FFFF. A zero byte counts as a character.
bool isValidUtf8 (const void* data, size_t numBytes);

// True when the text can go into a state, preset or preferences file and be read back: its bytes
// are valid UTF-8. JUCE keeps a file name's bytes as the system gave them, so a folder named
// ED A0 80 (an encoded surrogate) is written as "&#55296;", which the readers refuse whole.
bool isStorableText (const juce::String& text);

// The bytes with everything that is not part of a well-formed character dropped.
std::string keepValidUtf8 (const std::string& bytes);

// The bytes as one printable line: well-formed characters as they are, every other byte and every
// control character as \xNN ("a\xC0\xAFb"), so that a message shows what was given.
std::string escapeForDisplay (const std::string& bytes);

// The text of a regular file of at most maxBytes (platform::readRegularFile's rules, so a link
// to one is read as that file); nothing when it cannot be read, is not valid UTF-8 or holds a
// zero byte, none of which a text file of ours ever is: a damaged file reads as a missing one.
std::optional<juce::String> readOutsideTextFile (const juce::File& file, size_t maxBytes);
} // namespace korv
