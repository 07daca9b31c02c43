#include "host/offline/OutputFile.h"

#include "host/offline/Interruption.h"
#include "host/offline/OutsideFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korv::offline
{
namespace
{
// Writes straight to a descriptor and keeps the first error's number, which a stream of JUCE's
// would lose on a short write (and the image writer does not check at all).
class DescriptorOutputStream final : public juce::OutputStream
{
public:
    explicit DescriptorOutputStream (int fd) : descriptor (fd) {}

    int failure = 0;

    void flush() override {}
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (failure != 0)
            return false;
        if (::lseek (descriptor, off_t (newPosition), SEEK_SET) < 0)
        {
            failure = errno;
            return false;
        }
        position = newPosition;
        return true;
    }

    bool write (const void* data, size_t numBytes) override
    {
        // A signal stops the file between two writes.
        if (failure == 0 && interruption() != 0)
            failure = EINTR;
        auto* bytes = static_cast<const char*> (data);
        while (failure == 0 && numBytes > 0)
        {
            const auto done = ::write (descriptor, bytes, numBytes);
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                failure = done < 0 ? errno : EIO;
            else
            {
                bytes += done;
                numBytes -= size_t (done);
                position += done;
            }
        }
        return failure == 0;
    }

private:
    int descriptor;
    juce::int64 position = 0;
};

const char* path (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

// Swaps two names' entries in one step: 0, or the errno.
int exchange (const juce::File& a, const juce::File& b)
{
    return ::renameat2 (AT_FDCWD, path (a), AT_FDCWD, path (b), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

// The file system, or the kernel, does not do what a renameat2 flag asks.
bool unsupported (int errorNumber)
{
    return errorNumber == EINVAL || errorNumber == ENOSYS || errorNumber == EOPNOTSUPP;
}

std::string cannotWrite (const juce::File& target, int errorNumber)
{
    return "cannot write " + target.getFullPathName().toStdString()
         + (errorNumber != 0 ? ": " + reasonFor (errorNumber) : std::string());
}

// Why the entry at `target` may not be replaced; nothing when there is none (`exists` false)
// or it is a regular file or a link, which is replaced itself. A link that leads to something
// else is refused too, so that nobody mistakes what it names for a file.
std::optional<std::string> whyNotReplaceable (const juce::File& target, bool& exists)
{
    struct stat entry {};
    exists = ::lstat (target.getFullPathName().toRawUTF8(), &entry) == 0;
    if (! exists)
        return errno == ENOENT || errno == ENOTDIR ? std::nullopt
                                                   : std::optional<std::string> ("cannot be looked at (" + reasonFor (errno) + ")");
    if (S_ISREG (entry.st_mode))
        return std::nullopt;

    const auto problem = whyNotARegularFile (target);
    const bool link = S_ISLNK (entry.st_mode);
    if (! problem || (link && *problem == doesNotExist))
        return std::nullopt;
    if (problem->rfind ("is a ", 0) != 0)
        return problem;
    return (link ? "is a link to a " + problem->substr (5) : *problem) + "; only a regular file is ever replaced";
}
} // namespace

std::string inSentence (std::string message)
{
    if (message.size() > 1 && std::isupper ((unsigned char) message[0]) && std::islower ((unsigned char) message[1]))
        message[0] = char (std::tolower ((unsigned char) message[0]));
    return message;
}

std::string reasonFor (int errorNumber)
{
    return inSentence (std::strerror (errorNumber));
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    struct stat sa {}, sb {};
    if (::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;

    auto resolved = [] (const juce::File& f) {
        char buffer[PATH_MAX];
        const auto folder = f.getParentDirectory().getFullPathName();
        const char* real = ::realpath (folder.toRawUTF8(), buffer);
        return (real != nullptr ? juce::String (real) : folder) + "/" + f.getFileName();
    };
    return resolved (a) == resolved (b);
}

std::optional<std::string> checkOutputPath (const juce::File& target, const std::string& what, bool force)
{
    const auto path = target.getFullPathName().toStdString();
    bool exists = false;
    if (const auto problem = whyNotReplaceable (target, exists))
        return "the " + what + " " + path + " " + *problem;
    if (! target.getParentDirectory().isDirectory())
        return "no folder for the " + what + " " + path;
    if (exists && ! force)
        return "the " + what + " " + path + " exists; give --force to replace it";
    return std::nullopt;
}

NewFile::NewFile (const juce::File& target) : targetFile (target) {}

NewFile::~NewFile()
{
    if (written && ! placed)
        ::unlink (temporaryFile.getFullPathName().toRawUTF8());
}

bool NewFile::write (const std::function<bool (juce::OutputStream&, std::string&)>& writer, std::string& error)
{
    jassert (! written);
    int fd = -1;
    for (int attempt = 0; attempt < 5 && fd < 0; ++attempt)
    {
        // Hidden, and never a name that is there already.
        temporaryFile = targetFile.getSiblingFile ("." + targetFile.getFileName() + "."
                                                   + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                                   + ".partial");
        fd = ::open (temporaryFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        error = cannotWrite (targetFile, errno);
        return false;
    }
    written = true;

    DescriptorOutputStream stream (fd);
    std::string problem;
    const bool ok = writer (stream, problem);
    int failure = stream.failure;
    // A full disk may show only when the data leaves the cache.
    if (ok && failure == 0 && ::fsync (fd) != 0)
        failure = errno;
    if (::close (fd) != 0 && ok && failure == 0)
        failure = errno;

    if (! problem.empty())
    {
        error = problem;
        return false;
    }
    if (! ok || failure != 0)
    {
        error = cannotWrite (targetFile, failure);
        return false;
    }
    return true;
}

bool putInPlace (const std::vector<NewFile*>& files, bool force, std::string& error)
{
    // From here on a signal waits: the set goes in place whole, or what it replaced comes back.
    if (const auto signal = interruption())
    {
        error = "interrupted by " + signalName (signal);
        return false;
    }

    struct Step
    {
        NewFile* file;
        juce::File previous;   // where the target's old entry waits until the set is complete
        bool swapped = false;  // previous is the temporary name, the entries exchanged
    };
    std::vector<Step> steps;
    // Each target gets its old entry back in one step, so its name never goes empty.
    auto fail = [&] (const std::string& message) {
        for (auto* file : files)
            file->placed = false;
        for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        {
            const auto* target = path (step->file->targetFile);
            if (step->previous == juce::File())
                ::unlink (target);
            else if (step->swapped)
            {
                // Whatever it is goes back as it was; should that fail, it stays under the hidden name.
                if (exchange (step->previous, step->file->targetFile) != 0)
                    step->file->placed = true;
            }
            else
                std::rename (path (step->previous), target);
        }
        error = message;
        return false;
    };

    for (size_t i = 0; i < files.size(); ++i)
    {
        auto* file = files[i];
        jassert (file->written);
        const auto& target = file->targetFile;
        const auto& temporary = file->temporaryFile;
        const auto name = target.getFullPathName().toStdString();

        // Looked at again: something else may have been put there while the audio was rendered.
        bool exists = false;
        if (const auto problem = whyNotReplaceable (target, exists))
            return fail (name + " " + *problem);
        if (exists && ! force)
            return fail (name + " exists; give --force to replace it");

        // The entries trade places in one step, and what the name held is looked at once it has
        // left it, where it can still go back whole: a FIFO or device put there at the last
        // moment is never lost.
        int failure = exchange (temporary, target);
        if (failure == 0)
        {
            steps.push_back ({ file, temporary, true });
            file->placed = true;
            bool stillThere = false;
            if (const auto problem = whyNotReplaceable (temporary, stillThere))
                return fail (name + " " + *problem);
            if (! force)
                return fail (name + " exists; give --force to replace it");
            continue;
        }

        if (failure == ENOENT)
        {
            // Nothing there: one that appears meanwhile is not replaced either.
            failure = ::renameat2 (AT_FDCWD, path (temporary), AT_FDCWD, path (target), RENAME_NOREPLACE) == 0 ? 0 : errno;
            if (failure == EEXIST)
                return fail (force ? name + " appeared while the new file was written; nothing was replaced"
                                   : name + " exists; give --force to replace it");
            if (failure != 0 && ! unsupported (failure))
                return fail (cannotWrite (target, failure));
            if (failure != 0 && std::rename (path (temporary), path (target)) != 0)
                return fail (cannotWrite (target, errno));
            steps.push_back ({ file, {}, false });
            file->placed = true;
            continue;
        }
        if (! unsupported (failure))
            return fail ("cannot replace " + name + ": " + reasonFor (failure));

        // A file system that cannot exchange (NFS, many FUSE ones) keeps the old file under a
        // second name; the target's name holds it until the new file is renamed over it.
        const auto backup = target.getSiblingFile ("." + target.getFileName() + ".previous").getNonexistentSibling (false);
        if (::linkat (AT_FDCWD, path (target), AT_FDCWD, path (backup), 0) == 0)
        {
            // The second name shows what the first held; it must hold it still.
            struct stat atTarget {}, atBackup {};
            bool stillThere = false;
            auto problem = whyNotReplaceable (backup, stillThere);
            if (! problem
                && (::lstat (path (target), &atTarget) != 0 || ::lstat (path (backup), &atBackup) != 0
                    || atTarget.st_ino != atBackup.st_ino || atTarget.st_dev != atBackup.st_dev))
                problem = "changed while it was being replaced";
            if (! problem && std::rename (path (temporary), path (target)) != 0)
                problem = "could not be replaced: " + reasonFor (errno);
            if (problem)
            {
                ::unlink (path (backup));
                return fail (name + " " + *problem);
            }
            steps.push_back ({ file, backup, false });
            file->placed = true;
            continue;
        }

        // Nor a second name (FAT): only the last file of the set may be replaced, by a rename
        // alone, as no later one can fail and ask for the old file back.
        const int linkFailure = errno;
        if (i + 1 < files.size())
            return fail ("cannot replace " + name + " together with the other files: the old file cannot be kept under a second name ("
                         + reasonFor (linkFailure) + "); remove it first");
        if (std::rename (path (temporary), path (target)) != 0)
            return fail (cannotWrite (target, errno));
        file->placed = true;
    }

    for (const auto& step : steps)
        if (step.previous != juce::File())
            ::unlink (path (step.previous));
    return true;
}
} // namespace korv::offline
