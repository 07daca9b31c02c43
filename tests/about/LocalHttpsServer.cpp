#include "about/LocalHttpsServer.h"
#include "support/SpawnArguments.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The environment is passed to every child, so variables the tests unset are unset for the server
// too.
extern char** environ;

namespace dravik::test
{
namespace
{
// Gives 0 when the process could not be started. posix_spawn takes the program as a path and does
// not search PATH.
pid_t spawn (const juce::StringArray& arguments, bool quiet = false)
{
    const SpawnArguments argv (arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);

    if (quiet)
    {
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }

    pid_t pid = 0;
    const auto result = posix_spawn (&pid, argv.program(), &actions, nullptr, argv.list(), environ);
    posix_spawn_file_actions_destroy (&actions);
    return result == 0 ? pid : 0;
}

// True only if the child started, was reaped and exited normally with status 0; a child killed by
// a signal counts as a failure.
bool runToEnd (const juce::StringArray& arguments)
{
    const auto pid = spawn (arguments, true);
    int status = 0;
    return pid > 0 && waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

bool makeCertificate (const juce::File& certificate, const juce::File& key)
{
    return runToEnd ({ DRAVIK_OPENSSL, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-keyout", key.getFullPathName(), "-out", certificate.getFullPathName(),
                       "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                       "-batch" });
}

struct CertificateFolder
{
    CertificateFolder()
    {
        // The process id in the name keeps test processes that run side by side apart.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("dravik-test-certificates-" + juce::String (getpid()), "", false);
        folder.createDirectory();

        certificates.serverCertificate = folder.getChildFile ("server.pem");
        certificates.serverKey = folder.getChildFile ("server-key.pem");
        certificates.otherCertificate = folder.getChildFile ("other.pem");

        const auto otherKey = folder.getChildFile ("other-key.pem");

        // If either certificate fails, all the paths are cleared; the server constructor then
        // finds no certificate and never starts.
        if (! makeCertificate (certificates.serverCertificate, certificates.serverKey)
            || ! makeCertificate (certificates.otherCertificate, otherKey))
            certificates = {};

        otherKey.deleteFile(); // a key nobody uses is not kept, even for the run
    }

    ~CertificateFolder() { folder.deleteRecursively(); }

    juce::File folder;
    TestCertificates certificates;
};
} // namespace

const TestCertificates& testCertificates()
{
    // Made on the first call and destroyed at exit, which deletes the folder.
    static CertificateFolder certificates;
    return certificates.certificates;
}

LocalHttpsServer::LocalHttpsServer (const std::string& body, int status, Mode mode, int lifetimeSeconds)
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("dravik-update-server-" + juce::String (getpid()), "", false))
{
    const auto& certificates = testCertificates();

    // Returns with pid and port still 0, so isRunning is false and the destructor only removes the
    // folder.
    if (! certificates.serverCertificate.existsAsFile() || ! folder.createDirectory())
        return;

    const auto bodyFile = folder.getChildFile ("body");
    // The script is given a body file path, so an empty body is still created as an empty file.
    if (! (body.empty() ? bodyFile.create().wasOk() : bodyFile.replaceWithData (body.data(), body.size())))
        return;

    const auto portFile = folder.getChildFile ("port");

    // Indexed by (int) mode, so the order has to match Mode's.
    const char* modes[] { "length", "chunked", "close", "stall" };

    pid = spawn ({ DRAVIK_PYTHON3, juce::String (DRAVIK_SOURCE_DIR) + "/tests/about/update_server.py",
                   "--cert", certificates.serverCertificate.getFullPathName(),
                   "--key", certificates.serverKey.getFullPathName(),
                   "--port-file", portFile.getFullPathName(),
                   "--log-file", folder.getChildFile ("requests").getFullPathName(),
                   "--body-file", bodyFile.getFullPathName(),
                   "--mode", modes[(int) mode],
                   "--status", juce::String (status),
                   "--lifetime", juce::String (lifetimeSeconds) });

    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    // The loop ends when the port file appears, when the child exits, or at the 10 s deadline.
    // After the deadline the file is missing, port reads as 0 and the child is still killed by the
    // destructor.
    while (pid > 0 && ! portFile.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
    {
        int exitStatus = 0;

        // WNOHANG only checks whether the child has exited; it never waits.
        if (waitpid (pid, &exitStatus, WNOHANG) == pid)
        {
            pid = 0; // ended before it served
            return;
        }

        juce::Thread::sleep (10);
    }

    port = portFile.loadFileAsString().getIntValue();
}

LocalHttpsServer::~LocalHttpsServer()
{
    if (pid > 0)
    {
        // SIGKILL cannot be caught, and the blocking waitpid then reaps the child so no zombie is
        // left.
        kill (pid, SIGKILL);
        int status = 0;
        waitpid (pid, &status, 0);
    }

    folder.deleteRecursively();
}

juce::String LocalHttpsServer::url() const
{
    return "https://127.0.0.1:" + juce::String (port) + "/Dravik-Free/support-new-version/";
}

juce::StringArray LocalHttpsServer::requests() const
{
    juce::StringArray lines;
    folder.getChildFile ("requests").readLines (lines);
    // Blank lines, such as one after the final newline, are dropped so that the count equals the
    // number of requests.
    lines.removeEmptyStrings();
    return lines;
}
} // namespace dravik::test
