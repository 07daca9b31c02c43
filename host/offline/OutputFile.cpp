#include "host/offline/OutputFile.h"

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
    struct Step
    {
        juce::File target, backup;
        bool placed = false;
    };
    std::vector<Step> steps;
    auto fail = [&] (const std::string& message) {
        for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        {
            if (step->placed)
                ::unlink (step->target.getFullPathName().toRawUTF8());
            if (step->backup != juce::File())
                std::rename (step->backup.getFullPathName().toRawUTF8(), step->target.getFullPathName().toRawUTF8());
        }
        for (auto* file : files)
            file->placed = false;
        error = message;
        return false;
    };

    for (auto* file : files)
    {
        jassert (file->written);
        const auto& target = file->targetFile;
        const auto path = target.getFullPathName().toStdString();

        // Looked at again: something else may have been put there while the audio was rendered.
        bool exists = false;
        if (const auto problem = whyNotReplaceable (target, exists))
            return fail (path + " " + *problem);
        if (exists && ! force)
            return fail (path + " exists; give --force to replace it");

        Step step { target, {}, false };
        if (exists)
        {
            step.backup = target.getSiblingFile ("." + target.getFileName() + ".previous").getNonexistentSibling (false);
            if (std::rename (path.c_str(), step.backup.getFullPathName().toRawUTF8()) != 0)
                return fail ("cannot replace " + path + ": " + reasonFor (errno));
        }
        steps.push_back (step);
        if (std::rename (file->temporaryFile.getFullPathName().toRawUTF8(), path.c_str()) != 0)
            return fail (cannotWrite (target, errno));
        steps.back().placed = true;
        file->placed = true;
    }

    for (const auto& step : steps)
        if (step.backup != juce::File())
            ::unlink (step.backup.getFullPathName().toRawUTF8());
    return true;
}
} // namespace korv::offline
