#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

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
        const auto folder = std::filesystem::temp_directory_path() /
                            ("pelorin-test-certs-" + std::to_string(::getpid()));
        if (!tools::TestCertificates::Make(folder, made, error)) {
            ADD_FAILURE() << error;
        }
        return made;
    }();
    return certificates;
}

/// A region endpoint a test starts with its answer and that stops with the test.
class LocalEndpoint {
public:
    explicit LocalEndpoint(tools::RegionEndpoint::Answer answer)
    {
        std::string error;
        started = endpoint.Start(SharedCertificates(), std::move(answer), 0, error);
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
