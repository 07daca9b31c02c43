#pragma once

#include <juce_core/juce_core.h>

namespace korv::platform
{
// The whole content of a file that is a regular file of at most maxBytes; a link is followed, so
// a link to a regular file reads as that file. Anything else (missing, a dangling link, a folder,
// a device such as /dev/zero, a FIFO, unreadable, larger) gives false and an empty block, without
// waiting: the file is opened without blocking and checked on the open descriptor.
bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& contents);

// True when the path itself is a regular file, made empty (with its folder) when nothing is
// there. A link, even a dangling one, a folder, a FIFO or a device gives false and is left as
// it is: nothing is created or opened through it.
bool ensureRegularFile (const juce::File& file);
} // namespace korv::platform
