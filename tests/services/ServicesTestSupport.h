/*
 * Helpers shared by the services tests. They give a fixed product description that the expected
 * folder and file names follow, pump the message loop so asynchronous broadcasts arrive, and write
 * or read test files.
 */
#pragma once

#include "core/CoreRecords.h"
#include "support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace dravik::test
{
inline ProductInfo dravikProductInfo()
{
    ProductInfo info;
    info.company = "Korvane";
    info.productName = "Dravik";
    info.version = "1.0.1";
    info.presetExtension = "kv";
    info.defaultPresetPath = "Default/Default Preset";
    info.major = 1;
    info.minor = 0;
    info.patch = 1;
    return info;
}

// Lets pending asynchronous messages (change broadcasts) arrive.
inline void pumpMessages (int milliseconds = 50)
{
    // Runs the dispatch loop on the calling thread for the given time, which should be the message
    // thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

inline juce::File writeFile (const juce::File& file, const juce::String& text)
{
    // Creates any missing parent folders, so a test can write a nested path in one call.
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

inline juce::String readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    // Reads the raw bytes, so tests can check the exact line endings.
    file.loadFileAsData (block);
    return block.toString();
}
} // namespace dravik::test
