#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <sys/types.h>

namespace dravik::test
{
// Self-signed certificates for 127.0.0.1, made once per test run and removed at its end: the
// one the server presents, and a second one that a client can trust instead.
struct TestCertificates
{
    juce::File serverCertificate;
    juce::File serverKey;
    juce::File otherCertificate;
};

const TestCertificates& testCertificates();

// The update service, played by a local HTTPS server (tests/about/update_server.py) on
// 127.0.0.1 and a free port, answering every GET with one reply. It ends by itself after its
// lifetime and is killed when the object goes.
class LocalHttpsServer
{
public:
    enum class Mode { length, chunked, close, stall };

    explicit LocalHttpsServer (const std::string& body, int status = 200, Mode mode = Mode::length,
                               int lifetimeSeconds = 60);
    ~LocalHttpsServer();

    LocalHttpsServer (const LocalHttpsServer&) = delete;
    LocalHttpsServer& operator= (const LocalHttpsServer&) = delete;

    bool isRunning() const { return port > 0; }

    // The address of the update text on this server.
    juce::String url() const;

    // One entry per request received: "<path> <user agent>".
    juce::StringArray requests() const;

private:
    juce::File folder;
    pid_t pid = 0;
    int port = 0;
};
} // namespace dravik::test
