#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace dravik::test
{
// A program and its arguments as posix_spawn takes them: the strings live as long as this, the
// list ends in a null pointer, and the first entry names the program.
class SpawnArguments
{
public:
    explicit SpawnArguments (const juce::StringArray& arguments) : SpawnArguments (bytesOf (arguments)) {}

    // Bytes as given, for arguments that are no valid text (JUCE's strings would change them).
    explicit SpawnArguments (std::vector<std::string> arguments) : storage (std::move (arguments))
    {
        for (auto& argument : storage)
            pointers.push_back (argument.data());

        pointers.push_back (nullptr);
    }

    const char* program() const { return pointers.front(); }
    char* const* list() const { return pointers.data(); }

private:
    static std::vector<std::string> bytesOf (const juce::StringArray& arguments)
    {
        std::vector<std::string> bytes;
        for (const auto& argument : arguments)
            bytes.push_back (argument.toStdString());
        return bytes;
    }

    std::vector<std::string> storage;
    std::vector<char*> pointers;
};
} // namespace dravik::test
