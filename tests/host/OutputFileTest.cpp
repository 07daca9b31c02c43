// Written files put in place while another thread looks at their names.

#include "host/offline/OutputFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <thread>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace dravik::test;
using namespace korv::offline;

namespace
{
// Looks at the names in a tight loop from the moment it is made until stop(), and counts the
// looks that found no regular file there.
class NameWatch
{
public:
    explicit NameWatch (const std::vector<juce::File>& files)
    {
        for (const auto& file : files)
            paths.push_back (file.getFullPathName().toStdString());
        watcher = std::thread ([this] {
            while (! done.load())
                for (const auto& path : paths)
                {
                    struct stat entry {};
                    if (::lstat (path.c_str(), &entry) != 0 || ! S_ISREG (entry.st_mode))
                        ++missed;
                }
        });
    }

    ~NameWatch() { stop(); }

    int stop()
    {
        done = true;
        if (watcher.joinable())
            watcher.join();
        return missed;
    }

private:
    std::vector<std::string> paths;
    std::atomic<bool> done { false };
    int missed = 0;
    std::thread watcher;
};

ino_t inodeOf (const juce::File& file)
{
    struct stat entry {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &entry) == 0 ? entry.st_ino : 0;
}

// What the file system offers for replacing a file in one step: an exchange of two names (ext4,
// tmpfs), only hard links (NFS, many FUSE ones), or neither (FAT).
enum class FileSystem
{
    exchanges,
    linksOnly,
    neither
};

const char* describe (FileSystem fileSystem)
{
    return fileSystem == FileSystem::exchanges ? "exchanges names"
         : fileSystem == FileSystem::linksOnly ? "has hard links but no exchange"
                                               : "has neither";
}

// Runs `call` as on such a file system: on a thread of its own, whose seccomp filter fails
// renameat2 with flags (EINVAL, as NFS does) and, for neither, linkat too (EPERM, as FAT does).
// Nothing when no filter can be set here.
std::optional<bool> onFileSystem (FileSystem fileSystem, const std::function<bool()>& call)
{
    if (fileSystem == FileSystem::exchanges)
        return call();
   #if defined(__x86_64__) || defined(__aarch64__)
    #if defined(__x86_64__)
    constexpr std::uint32_t architecture = AUDIT_ARCH_X86_64;
    #else
    constexpr std::uint32_t architecture = AUDIT_ARCH_AARCH64;
    #endif
    const std::uint32_t onLink = fileSystem == FileSystem::neither ? SECCOMP_RET_ERRNO | EPERM : SECCOMP_RET_ALLOW;
    sock_filter instructions[] = {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, architecture, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 4),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, args[4])),   // the flags (low half)
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 1),
        BPF_STMT (BPF_RET | BPF_K, onLink),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program { (unsigned short) (sizeof (instructions) / sizeof (instructions[0])), instructions };

    std::optional<bool> result;
    // A filter binds only the thread that sets it, and goes with it.
    std::thread ([&] {
        if (::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0)
            result = call();
    }).join();
    return result;
   #else
    return std::nullopt;
   #endif
}

auto writing (const char* text)
{
    return [text] (juce::OutputStream& out, std::string&) { return out.writeText (text, false, false, nullptr); };
}
} // namespace

TEST (OutputFile, ATargetsNameAlwaysHoldsTheOldFileOrTheNewOne)
{
    // The moment a name is empty is short: many rounds, so that a watch catches it when it exists.
    constexpr int rounds = 50;
    const struct
    {
        const char* name;
        bool withState;      // a second file, put in place with the output, all or none
        bool stateRefused;   // a FIFO took the state file's place after the files were written
    } cases[] = { { "one", false, false }, { "two", true, false }, { "second-refused", true, true } };

    for (const auto fileSystem : { FileSystem::exchanges, FileSystem::linksOnly, FileSystem::neither })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " on a file system that " + describe (fileSystem));
            const auto folder = testHome().getChildFile (c.name + juce::String (int (fileSystem)));
            ASSERT_TRUE (folder.createDirectory());
            const auto output = folder.getChildFile ("out.wav"), state = folder.getChildFile ("state.bin");
            std::vector<juce::File> watched { output };
            if (c.withState && ! c.stateRefused)
                watched.push_back (state);
            // With neither, the first of two files has no way back and is refused.
            const bool refusedTogether = fileSystem == FileSystem::neither && c.withState;

            int missed = 0;
            for (int round = 0; round < rounds; ++round)
            {
                ASSERT_TRUE (output.replaceWithText ("old"));
                state.deleteFile();
                if (c.withState && ! c.stateRefused)
                {
                    ASSERT_TRUE (state.replaceWithText ("old"));
                }
                const auto oldOutput = inodeOf (output);
                std::string error;
                std::optional<bool> placed;
                {
                    NameWatch watch (watched);
                    NewFile newOutput (output);
                    std::optional<NewFile> newState;
                    ASSERT_TRUE (newOutput.write (writing ("new"), error)) << error;
                    std::vector<NewFile*> files { &newOutput };
                    if (c.withState)
                    {
                        newState.emplace (state);
                        ASSERT_TRUE (newState->write (writing ("new"), error)) << error;
                        files.push_back (&*newState);
                    }
                    if (c.stateRefused)
                    {
                        ASSERT_EQ (::mkfifo (state.getFullPathName().toRawUTF8(), 0600), 0);
                    }
                    placed = onFileSystem (fileSystem, [&] { return putInPlace (files, true, error); });
                    missed += watch.stop();
                }
                if (! placed)
                    GTEST_SKIP() << "no seccomp filter here to stand in for such a file system";

                if (c.stateRefused || refusedTogether)
                {
                    ASSERT_FALSE (*placed);
                    EXPECT_TRUE (juce::String (error).contains (refusedTogether ? "out.wav together with the other files" : "state.bin is a FIFO"))
                        << error;
                    // The old file itself is back, not a copy.
                    EXPECT_EQ (inodeOf (output), oldOutput);
                    for (const auto& file : watched)
                        EXPECT_EQ (file.loadFileAsString(), "old") << file.getFileName();
                }
                else
                {
                    ASSERT_TRUE (*placed) << error;
                    for (const auto& file : watched)
                        EXPECT_EQ (file.loadFileAsString(), "new") << file.getFileName();
                }
                // Neither a backup nor a temporary file stays.
                ASSERT_EQ (allNamesIn (folder).joinIntoString (" "), c.withState ? "out.wav state.bin" : "out.wav");
            }
            EXPECT_EQ (missed, 0) << "looks that found no file at a target's name";
        }
}
