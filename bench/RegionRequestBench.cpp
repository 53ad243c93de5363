// How long the boot's region request takes against a local HTTPS endpoint, checked as the
// consent flow checks it (every 100 ms) and checked as often as possible.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "engine/net/HttpRequest.h"
#include "tools/region_endpoint/RegionEndpoint.h"

namespace {

struct Endpoint {
    Endpoint()
    {
        std::string error;
        const auto folder =
            std::filesystem::temp_directory_path() / ("pelorin-bench-certs-" + std::to_string(::getpid()));
        ok = tools::TestCertificates::Make(folder, certificates, error) &&
             endpoint.Start(certificates, tools::RegionEndpoint::Answer{200, "", "Agree?", 0.0, ""}, 0, error);
    }
    ~Endpoint()
    {
        endpoint.Stop();
        std::filesystem::remove_all(certificates.folder);
    }
    tools::TestCertificates certificates;
    tools::RegionEndpoint endpoint;
    bool ok = false;
};

Endpoint& Shared()
{
    static Endpoint endpoint;
    return endpoint;
}

void RegionRequest(benchmark::State& state)
{
    Endpoint& endpoint = Shared();
    if (!endpoint.ok) {
        state.SkipWithError("the local endpoint did not start");
        return;
    }
    const auto interval = std::chrono::milliseconds(state.range(0));
    engine::HttpRequest::Options options;
    options.caFile = endpoint.certificates.caFile.string();
    const std::string url = "https://" + endpoint.endpoint.Domain() + "/apps/tracking/?nocache=1";
    for (auto _ : state) {
        auto request = engine::HttpRequest::Get(url, options);
        while (true) {
            request->Poll();
            if (request->IsDone()) {
                break;
            }
            std::this_thread::sleep_for(interval);
        }
        if (request->GetState() != engine::HttpRequest::State::Succeeded) {
            state.SkipWithError(request->Error().c_str());
            return;
        }
    }
}

} // namespace

// Checked every 100 ms (the consent flow) and every millisecond.
BENCHMARK(RegionRequest)->Arg(100)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
