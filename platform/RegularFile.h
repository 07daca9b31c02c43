#pragma once

#include <juce_core/juce_core.h>

namespace korv::platform
{
// The whole content of a file that is a regular file of at most maxBytes. Anything else (missing,
// a folder, a device such as /dev/zero, a FIFO, unreadable, larger) gives false and an empty
// block, without waiting: the file is opened without blocking and checked on the open descriptor.
bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& contents);
} // namespace korv::platform
