/*
 * Looks at a named file without opening it, and reads it only when it is a regular file.
 * whyNotARegularFile gives its reason from stat. RegularFileInputStream opens without blocking,
 * checks the open descriptor with fstat, and reads at its own position with pread, so the
 * descriptor's offset is never used.
 */
#include "host/offline/OutsideFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korv::offline
{
std::optional<std::string> whyNotARegularFile (const juce::File& file)
{
    struct stat info {};
    // stat follows links, so a link is judged by what it leads to; a missing file and a missing
    // folder on the way both read as doesNotExist.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::string (doesNotExist)
                                                   : std::string ("cannot be looked at (") + std::strerror (errno) + ")";
    if (S_ISREG (info.st_mode))
        return std::nullopt;
    if (S_ISDIR (info.st_mode))
        return "is a folder";
    if (S_ISFIFO (info.st_mode))
        return "is a FIFO, not a regular file";
    if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
        return "is a device, not a regular file";
    if (S_ISSOCK (info.st_mode))
        return "is a socket, not a regular file";
    return "is not a regular file";
}

RegularFileInputStream::RegularFileInputStream (const juce::File& file)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
    const auto opened = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
        return;

    // Checked on the descriptor: the path may have been replaced since it was looked at.
    struct stat info {};
    // Anything but a regular file is closed at once, leaving descriptor at -1 so failedToOpen
    // holds.
    if (::fstat (opened, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0)
    {
        ::close (opened);
        return;
    }
    descriptor = opened;
    length = juce::int64 (info.st_size);
}

RegularFileInputStream::~RegularFileInputStream()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

int RegularFileInputStream::read (void* destination, int maxBytes)
{
    if (descriptor < 0 || maxBytes <= 0)
        return 0;

    int total = 0;
    while (total < maxBytes)
    {
        // pread may give fewer bytes than asked, so the loop asks again for the rest; 0 at the end
        // of the file, or an error, ends it with what was read so far.
        const auto got = ::pread (descriptor, static_cast<char*> (destination) + total, size_t (maxBytes - total),
                                  off_t (position));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += int (got);
        position += got;
    }
    return total;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    if (descriptor < 0 || newPosition < 0)
        return false;
    position = newPosition;
    return true;
}
} // namespace korv::offline
