#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tools/region_endpoint/RegionEndpoint.h"

namespace test {

/// Test certificates made once per test process (a throwaway CA and a 127.0.0.1 certificate).
inline const tools::TestCertificates& SharedCertificates()
{
    static const tools::TestCertificates certificates = [] {
        tools::TestCertificates made;
        std::string error;
        const auto folder = test::ProcessTempDir() /
                            ("pelorin-test-certs-" + std::to_string(::getpid()));
        if (!tools::TestCertificates::Make(folder, made, error)) {
            ADD_FAILURE() << error;
        }
        return made;
    }();
    return certificates;
}

/// A certificate signed by the shared test CA for another host name ("region.example.org"):
/// trusted, but not for 127.0.0.1.
inline const tools::TestCertificates& OtherHostCertificates()
{
    static const tools::TestCertificates certificates = [] {
        tools::TestCertificates made;
        std::string error;
        if (!SharedCertificates().MakeServerCertificate("region.example.org", made, error)) {
            ADD_FAILURE() << error;
        }
        return made;
    }();
    return certificates;
}

/// A region endpoint a test starts with its answer and that stops with the test.
class LocalEndpoint {
public:
    explicit LocalEndpoint(tools::RegionEndpoint::Answer answer,
                           const tools::TestCertificates& certificates = SharedCertificates())
    {
        std::string error;
        started = endpoint.Start(certificates, std::move(answer), 0, error);
        EXPECT_TRUE(started) << error;
    }
    std::string Domain() const { return endpoint.Domain(); }
    std::string Url(const std::string& path = "/apps/tracking/?nocache=1") const
    {
        return "https://" + endpoint.Domain() + path;
    }
    std::string CaFile() const { return SharedCertificates().caFile.string(); }

    tools::RegionEndpoint endpoint;
    bool started = false;
};

/// A port on 127.0.0.1 where a connection is refused: bound while the object lives (so no one
/// else takes it) but never listening.
class ClosedPort {
public:
    ClosedPort()
    {
        _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        const bool bound = _socket >= 0 && ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                           ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        EXPECT_TRUE(bound) << "no free port on 127.0.0.1";
        _port = ntohs(address.sin_port);
    }
    ~ClosedPort()
    {
        if (_socket >= 0) {
            ::close(_socket);
        }
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    std::string Domain() const { return "127.0.0.1:" + std::to_string(_port); }

private:
    int _socket = -1;
    int _port = 0;
};

/// Steps frames (sleeping a little between them, so that wall-clock work can progress) until
/// `done` holds or `wallSeconds` have passed. Returns whether `done` held.
inline bool StepUntil(SceneTestContext& context, const std::function<bool()>& done, double wallSeconds = 10.0)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > wallSeconds) {
            return false;
        }
        context.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace test
