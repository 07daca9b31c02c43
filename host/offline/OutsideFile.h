#pragma once

// Files the program is given by name. A FIFO with no writer blocks an ordinary open for good and
// a device reads without end, so a file is looked at before it is opened, opened without
// blocking, and taken only when the open descriptor is a regular file.

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace korv::offline
{
inline constexpr const char* doesNotExist = "does not exist";

// What keeps the file from being read as a regular file (doesNotExist, "is a folder", "is a
// FIFO, not a regular file", ...), found without opening it; nothing for a regular file.
std::optional<std::string> whyNotARegularFile (const juce::File& file);

// A regular file read through its own descriptor, opened without blocking. Anything else fails
// to open.
class RegularFileInputStream final : public juce::InputStream
{
public:
    explicit RegularFileInputStream (const juce::File& file);
    ~RegularFileInputStream() override;

    bool failedToOpen() const noexcept { return descriptor < 0; }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    int descriptor = -1;
    juce::int64 length = 0;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
};
} // namespace korv::offline
