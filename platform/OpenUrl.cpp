/*
 * Checks https addresses and folders, then runs xdg-open on them through a launcher: the installed
 * one if set, otherwise a double fork and execv of the program found on PATH. isOpenableUrl walks
 * the string once: the scheme, the host through endOfHost, an optional port, then each remaining
 * character must be a URI character or a complete percent escape. The installed launcher is shared
 * state, guarded by launcherMutex and copied before it is called.
 */
#include "platform/OpenUrl.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korv::platform
{
namespace
{
constexpr size_t maxUrlLength = 2048;

bool isAsciiDigit (char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlpha (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHexDigit (char c) { return isAsciiDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isHostNameChar (char c) { return isAsciiAlpha (c) || isAsciiDigit (c) || c == '.' || c == '-'; }

// RFC 3986: unreserved, gen-delims and sub-delims. '%' is checked on its own.
bool isUriChar (char c)
{
    if (isAsciiAlpha (c) || isAsciiDigit (c))
        return true;

    for (char allowed : std::string ("-._~:/?#[]@!$&'()*+,;="))
        if (c == allowed)
            return true;

    return false;
}

// Where the host ends, or npos when there is no well-formed host at `start`.
size_t endOfHost (const std::string& s, size_t start)
{
    if (start < s.size() && s[start] == '[')
    {
        const auto close = s.find (']', start);

        if (close == std::string::npos || close == start + 1)
            return std::string::npos;

        bool hasColon = false;

        for (auto i = start + 1; i < close; ++i)
        {
            if (! (isHexDigit (s[i]) || s[i] == ':' || s[i] == '.'))
                return std::string::npos;

            hasColon = hasColon || s[i] == ':';
        }

        return hasColon ? close + 1 : std::string::npos;
    }

    auto i = start;

    while (i < s.size() && isHostNameChar (s[i]))
        ++i;

    // A host starting with '-' or '.' is no name.
    if (i == start || ! (isAsciiAlpha (s[start]) || isAsciiDigit (s[start])))
        return std::string::npos;

    return i;
}

std::mutex launcherMutex;

Launcher& installedLauncher()
{
    static Launcher launcher;
    return launcher;
}

std::string findProgram (const std::string& name)
{
    if (name.empty())
        return {};

    // A name containing a slash is taken as a path and only checked for being executable.
    if (name.find ('/') != std::string::npos)
        return access (name.c_str(), X_OK) == 0 ? name : std::string();

    const char* path = std::getenv ("PATH");
    // Without PATH, the usual system folders are searched.
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";

    size_t start = 0;

    // The loop runs while start <= size, so a trailing empty field is still visited; empty fields
    // are skipped rather than meaning the current folder.
    while (start <= folders.size())
    {
        auto end = folders.find (':', start);

        if (end == std::string::npos)
            end = folders.size();

        const auto folder = folders.substr (start, end - start);

        if (! folder.empty())
        {
            const auto candidate = folder + "/" + name;
            struct stat info {};

            if (stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }

        start = end + 1;
    }

    return {};
}

// Runs the program detached (fork twice, so no child is left for us to reap), straight from
// the argument list: no shell ever sees the arguments.
bool launchDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return false;

    const auto program = findProgram (arguments[0].toStdString());

    if (program.empty())
        return false;

    // Everything the child needs is prepared here: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<std::string> storage;

    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& argument : storage)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    // The child forks the grandchild and exits at once, so the wait below returns quickly; a true
    // result means the second fork succeeded, not that execv did.
    const pid_t child = fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        const pid_t grandchild = fork();

        if (grandchild == 0)
        {
            // setsid detaches the grandchild from the caller's session.
            setsid();
            execv (program.c_str(), argv.data());
            _exit (127);
        }

        _exit (grandchild < 0 ? 1 : 0);
    }

    int status = 0;

    // The wait is retried when a signal interrupts it; any other failure reports false.
    while (waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return false;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

bool launch (const juce::StringArray& arguments)
{
    Launcher launcher;

    {
        std::lock_guard<std::mutex> lock (launcherMutex);
        // Copied under the lock and called after releasing it, so a launcher may replace itself.
        launcher = installedLauncher();
    }

    return launcher ? launcher (arguments) : launchDetached (arguments);
}
} // namespace

bool isOpenableUrl (const juce::String& url)
{
    const auto s = url.toStdString();
    const std::string scheme = "https://";

    if (s.size() > maxUrlLength || s.compare (0, scheme.size(), scheme) != 0)
        return false;

    auto i = endOfHost (s, scheme.size());

    if (i == std::string::npos)
        return false;

    if (i < s.size() && s[i] == ':')
    {
        const auto start = ++i;

        while (i < s.size() && isAsciiDigit (s[i]))
            ++i;

        // The port must be one to five digits with a value of at most 65535; the length check runs
        // first, which keeps stoi within range, so ":99999" fails and a bare ":" fails.
        if (i == start || i - start > 5 || std::stoi (s.substr (start, i - start)) > 65535)
            return false;
    }

    // After the host and port, only a path, query or fragment may begin.
    if (i < s.size() && s[i] != '/' && s[i] != '?' && s[i] != '#')
        return false;

    for (; i < s.size(); ++i)
    {
        if (s[i] == '%')
        {
            // An escape needs two hex digits after '%'; "%4" at the end fails because i + 2
            // reaches the size.
            if (i + 2 >= s.size() || ! isHexDigit (s[i + 1]) || ! isHexDigit (s[i + 2]))
                return false;

            i += 2;
        }
        else if (! isUriChar (s[i]))
        {
            return false;
        }
    }

    return true;
}

bool openUrl (const juce::String& url)
{
    if (! isOpenableUrl (url))
        return false;

    return launch ({ "xdg-open", url });
}

bool revealFolder (const juce::File& folder)
{
    // A default-constructed File, or a path that is not an existing directory, is refused.
    if (folder == juce::File() || ! folder.isDirectory())
        return false;

    return launch ({ "xdg-open", folder.getFullPathName() });
}

Launcher setLauncher (Launcher launcher)
{
    std::lock_guard<std::mutex> lock (launcherMutex);
    std::swap (installedLauncher(), launcher);
    return launcher;
}
} // namespace korv::platform
