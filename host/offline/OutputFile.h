#pragma once

// Files the program writes. A new file is written beside its target under a temporary name and
// put in place only when whole. Only a regular file (or a link, which is replaced itself, never
// written through) is ever replaced: renaming over a device, FIFO or socket would destroy it.
// Every error names the file the user gave, with the system's reason.

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korv::offline
{
// A system message as words in a sentence: "No space left on device" -> "no space left on
// device"; "I/O error" keeps its capitals.
std::string inSentence (std::string message);

// The system's reason for an errno, in a sentence (see inSentence).
std::string reasonFor (int errorNumber);

// Whether two names lead to the same file; for names not both there yet, the same name in the
// same folder, links resolved.
bool sameFile (const juce::File& a, const juce::File& b);

// What keeps `target` from taking a new file (`what` names it: "output file", ...): a folder,
// device, FIFO or socket there (links followed), no folder for it, or something there without
// `force`. Nothing when the file may be written.
std::optional<std::string> checkOutputPath (const juce::File& target, const std::string& what, bool force);

class NewFile
{
public:
    explicit NewFile (const juce::File& target);
    ~NewFile();   // the temporary file goes unless it was put in place

    NewFile (const NewFile&) = delete;
    NewFile& operator= (const NewFile&) = delete;

    const juce::File& target() const noexcept { return targetFile; }

    // Fills the temporary file through `writer`. An error the writer gives is passed on; a
    // failing write gives "cannot write TARGET: reason". A signal (see Interruption.h) fails the
    // next write.
    bool write (const std::function<bool (juce::OutputStream&, std::string& error)>& writer, std::string& error);

private:
    friend bool putInPlace (const std::vector<NewFile*>&, bool, std::string&);

    juce::File targetFile, temporaryFile;
    bool written = false, placed = false;
};

// Puts written files in place, all or none: what a target held before comes back when a later
// one cannot be put in place. Each target is looked at again first (see checkOutputPath), and its
// name holds the old file or the new one at every instant. After a signal (see Interruption.h)
// nothing is begun; once begun, it is finished or undone before a signal is heeded.
bool putInPlace (const std::vector<NewFile*>& files, bool force, std::string& error);
} // namespace korv::offline
