// The boot's consent flow against a faulty region endpoint: for each fault, how long the flow
// takes to reach its fallback and how much CPU the longest frame spends meanwhile.
//
//   build/debug/bench/region_faults [--mode window|headless|both] [--case TEXT]
//
// Targets: every fault ends within 3.1 s with the fallback of a failed request, and no frame
// takes over 20 ms of CPU (the main thread's CPU time, so the endpoint's own threads in this
// process do not count).
//
// "window" frames are paced at 60 a second on the wall clock and never wait for the network (as
// in a window run); "headless" frames run as fast as they can and a network check waits up to
// the 100 ms between two checks (as in --headless and --offscreen runs).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/loop/HeadlessDriver.h"
#include "engine/net/HttpRequest.h"
#include "engine/platform/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/boot/DefaultDialogTemplate.h"
#include "game/boot/PrivacyTrackingConsent.h"
#include "game/boot/PrivacyTrackingConsentPrefs.h"
#include "tools/region_endpoint/RegionEndpoint.h"

namespace {

using Answer = tools::RegionEndpoint::Answer;
using Prefs = QV::PTT::PrivacyTrackingConsentPrefs;
using QV::QVL::PrivacyTrackingConsent;

constexpr double kLimitSeconds = 3.1;
constexpr double kFrameCpuLimitMs = 20.0;
constexpr std::size_t kTenMiB = 10 * 1024 * 1024;

/// A tool that starts at once and records nothing: the flow's own cost is what is measured.
class QuietTool : public QV::PTT::IPrivacyTrackingTool {
public:
    engine::Task<void> Init(bool) override { co_return; }
    void OptIn() override {}
    void OptOut() override {}
};

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

enum class Where { Endpoint, ClosedPort };

struct Fault {
    const char* name;
    Answer answer;
    /// Whether the flow is expected to fall back (a failed request); false: the answer is read.
    bool fallback = true;
    bool otherHostCertificate = false;
    bool systemCas = false;
    Where where = Where::Endpoint;
};

struct Result {
    bool fellBack = false;
    double seconds = 0.0;
    long frames = 0;
    double maxFrameCpuMs = 0.0;
    double maxFrameWallMs = 0.0;
    std::string reason;
};

/// A port on 127.0.0.1 that refuses connections: bound, never listening.
struct ClosedPort {
    ClosedPort()
    {
        tools::RegionEndpoint probe;
        // Bound by a silent endpoint a moment, then released: nobody listens there afterwards.
        std::string error;
        tools::TestCertificates none;
        if (probe.Start(none, Answer{.silent = true}, 0, error)) {
            port = probe.Port();
        }
        probe.Stop();
    }
    int port = 0;
};

Result RunOne(const Fault& fault, bool window, const tools::TestCertificates& certificates,
              const tools::TestCertificates& otherHost)
{
    tools::RegionEndpoint endpoint;
    std::string domain;
    if (fault.where == Where::Endpoint) {
        std::string error;
        if (!endpoint.Start(fault.otherHostCertificate ? otherHost : certificates, fault.answer, 0, error)) {
            std::fprintf(stderr, "region_faults: %s\n", error.c_str());
            std::exit(1);
        }
        domain = endpoint.Domain();
    } else {
        domain = "127.0.0.1:" + std::to_string(ClosedPort().port);
    }

    Result result;
    engine::ScopedLogSink sink([&result](engine::LogLevel, std::string_view text) {
        if (text.find("region request failed") != std::string_view::npos ||
            text.find("region answer could not be read") != std::string_view::npos) {
            result.reason = std::string(text);
        }
    });
    engine::PreferenceStore store;
    engine::PreferenceStore::SetCurrent(&store);
    engine::HttpRequest::SetPollWait(window ? 0.0 : 0.1);

    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    engine.Scenes().CreateScene("Boot");
    PrivacyTrackingConsent::Tools tools{std::make_shared<QuietTool>(), std::make_shared<QuietTool>(),
                                        std::make_shared<QuietTool>()};
    QV::PTT::PrivacyTrackingDeveloperInfo info("Vantrel", domain, "https://example.com/privacy",
                                               "https://example.com/terms",
                                               fault.systemCas ? "" : certificates.caFile.string());
    auto consent = PrivacyTrackingConsent::Create(
        tools, info, [](engine::Scene& scene) -> engine::GameObject& { return QV::QVL::BuildDefaultDialog(scene); });

    const double start = WallSeconds();
    constexpr double kFrame = 1.0 / 60.0;
    // The first frame also holds the start of the flow (the launcher starts it in a creation hook):
    // the URL, libcurl's set-up and the first check.
    double cpuBefore = ThreadCpuSeconds();
    double wallBefore = start;
    engine::Task<void> task = consent->Initialize(false, true);
    while (true) {
        driver.RunFrames(1);
        const double cpuAfter = ThreadCpuSeconds();
        const double wallAfter = WallSeconds();
        ++result.frames;
        result.maxFrameCpuMs = std::max(result.maxFrameCpuMs, (cpuAfter - cpuBefore) * 1000.0);
        result.maxFrameWallMs = std::max(result.maxFrameWallMs, (wallAfter - wallBefore) * 1000.0);
        if (task.IsDone()) {
            result.seconds = wallAfter - start;
            break;
        }
        if (wallAfter - start > 30.0) {
            result.seconds = wallAfter - start;
            result.reason = "did not end within 30 s";
            break;
        }
        if (window) {
            // Vsync: the next frame starts on the next 1/60 s tick.
            const double next = start + kFrame * static_cast<double>(result.frames);
            if (next > wallAfter) {
                std::this_thread::sleep_for(std::chrono::duration<double>(next - wallAfter));
            }
        }
        cpuBefore = ThreadCpuSeconds();
        wallBefore = WallSeconds();
    }
    // The fallback of a failed request: a logged failure, the default approval, no consent answer.
    result.fellBack = !result.reason.empty() && task.IsDone() && task.IsSucceeded() &&
                      store.GetInt(Prefs::TrackingApprovedPlayerPrefsKey, -1) == 1 &&
                      !store.HasKey(Prefs::ConsentDialogShownPlayerPrefsKey);
    engine.Shutdown();
    engine::PreferenceStore::SetCurrent(nullptr);
    endpoint.Stop();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode = "both";
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--mode" && i + 1 < argc) {
            mode = argv[++i];
        } else if (argument == "--case" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: region_faults [--mode window|headless|both] [--case TEXT]\n");
            return 2;
        }
    }
    if (mode != "window" && mode != "headless" && mode != "both") {
        std::fprintf(stderr, "region_faults: --mode is window, headless or both\n");
        return 2;
    }
    engine::Log::SetStderr(false);

    tools::TestCertificates certificates;
    tools::TestCertificates otherHost;
    std::string error;
    const auto folder = std::filesystem::temp_directory_path() / ("pelorin-region-faults-" + std::to_string(::getpid()));
    if (!tools::TestCertificates::Make(folder, certificates, error) ||
        !certificates.MakeServerCertificate("region.example.org", otherHost, error)) {
        std::fprintf(stderr, "region_faults: %s\n", error.c_str());
        return 1;
    }

    const std::vector<Fault> faults = {
        {"sound answer, no message (first request of the run)", Answer{.message = ""}, false},
        {"answers after the limit (4 s)", Answer{.message = "Agree?", .delaySeconds = 4.0}},
        {"never answers", Answer{.silent = true}},
        {"one byte every 0.5 s", Answer{.message = "Agree?", .trickleSeconds = 0.5}},
        {"one byte every 0.5 s, no Content-Length", Answer{.message = "Agree?", .trickleSeconds = 0.5, .contentLength = false}},
        {"connection refused", Answer{}, true, false, false, Where::ClosedPort},
        {"redirect to http", Answer{.redirect = "http://127.0.0.1:9/apps/tracking/"}},
        {"redirect to file:", Answer{.redirect = "file:///etc/passwd"}},
        {"four redirects", Answer{.message = "Agree?", .redirects = 4}},
        {"redirects for ever", Answer{.redirect = "self"}},
        {"10 MiB body with Content-Length", Answer{.bodyBytes = kTenMiB}},
        {"10 MiB body without Content-Length", Answer{.bodyBytes = kTenMiB, .contentLength = false}},
        {"certificate for another host name", Answer{.message = "Agree?"}, true, true},
        {"system CA store, certificate not trusted", Answer{.message = "Agree?"}, true, false, true},
    };

    std::printf("region request faults: limit %.1f s to the fallback, %.0f ms of CPU per frame\n\n", kLimitSeconds,
                kFrameCpuLimitMs);
    std::printf("%-9s %-52s %-9s %8s %7s %13s %14s  %s\n", "mode", "fault", "outcome", "ended s", "frames",
                "max CPU ms/f", "max wall ms/f", "reason");
    bool allWithin = true;
    for (const bool window : {true, false}) {
        if ((window && mode == "headless") || (!window && mode == "window")) {
            continue;
        }
        for (const Fault& fault : faults) {
            if (!only.empty() && std::string(fault.name).find(only) == std::string::npos) {
                continue;
            }
            const Result result = RunOne(fault, window, certificates, otherHost);
            const bool outcomeOk = result.fellBack == fault.fallback;
            const bool within = outcomeOk && result.seconds <= kLimitSeconds && result.maxFrameCpuMs <= kFrameCpuLimitMs;
            allWithin = allWithin && within;
            std::string reason = result.reason;
            if (const auto open = reason.find('('); open != std::string::npos) {
                reason = reason.substr(open + 1, reason.find(')') == std::string::npos ? std::string::npos
                                                                                         : reason.find(')') - open - 1);
            }
            std::printf("%-9s %-52s %-9s %8.3f %7ld %13.2f %14.1f  %s%s\n", window ? "window" : "headless", fault.name,
                        result.fellBack ? "fallback" : "answer", result.seconds, result.frames, result.maxFrameCpuMs,
                        result.maxFrameWallMs, reason.substr(0, 70).c_str(), within ? "" : "  <-- OVER");
            std::fflush(stdout);
        }
    }
    std::filesystem::remove_all(folder);
    std::printf("\n%s\n", allWithin ? "every fault within the targets" : "SOME FAULTS MISS THE TARGETS");
    return allWithin ? 0 : 1;
}
