#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korv::platform
{
namespace
{
struct Descriptor
{
    explicit Descriptor (int d) : fd (d) {}
    ~Descriptor() { if (fd >= 0) ::close (fd); }
    const int fd;
    JUCE_DECLARE_NON_COPYABLE (Descriptor)
};

bool isRegularWithin (const struct stat& info, size_t maxBytes)
{
    return S_ISREG (info.st_mode) && info.st_size >= 0 && (juce::uint64) info.st_size <= (juce::uint64) maxBytes;
}
} // namespace

bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& contents)
{
    contents.reset();
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return false;

    // Looked at before opening: opening a device can have effects of its own.
    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) != 0 || ! isRegularWithin (info, maxBytes))
        return false;

    // Checked again on the descriptor: the path may have been replaced in between.
    const Descriptor opened (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (opened.fd < 0 || ::fstat (opened.fd, &info) != 0 || ! isRegularWithin (info, maxBytes))
        return false;

    // The file may grow while it is read: one byte past the cap tells.
    juce::MemoryBlock data ((size_t) info.st_size + 1, false);
    size_t total = 0;

    for (;;)
    {
        if (total == data.getSize())
        {
            if (total > maxBytes)
                return false;

            data.setSize (juce::jmin (maxBytes + 1, total * 2 + 4096), false);
        }

        const auto got = ::read (opened.fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return false;

        if (got == 0)
            break;

        total += (size_t) got;
    }

    if (total > maxBytes)
        return false;

    data.setSize (total, false);
    contents.swapWith (data);
    return true;
}

bool ensureRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return false;

    file.getParentDirectory().createDirectory();

    // Exclusive and not following a link: only a new file of our own is made here.
    const Descriptor created (::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));

    if (created.fd >= 0)
        return true;

    struct stat info {};
    return errno == EEXIST && ::lstat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
} // namespace korv::platform
