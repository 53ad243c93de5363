#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ChildProgram.h"
#include "tests/support/LocalEndpoint.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The first line where two texts differ, for a readable failure.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream left(a);
    std::istringstream right(b);
    std::string l;
    std::string r;
    for (int line = 1;; ++line) {
        const bool moreLeft = static_cast<bool>(std::getline(left, l));
        const bool moreRight = static_cast<bool>(std::getline(right, r));
        if (!moreLeft && !moreRight) {
            return "no difference";
        }
        if (!moreLeft || !moreRight || l != r) {
            return "line " + std::to_string(line) + ": " + (moreLeft ? l : "(end)") + "  vs  " + (moreRight ? r : "(end)");
        }
    }
}

/// A shipped replay played from the boot, with a fresh data folder, while the region endpoint
/// fails at once, answers without a message (at once or after a while) or never answers: the
/// run ends in one and the same dump every time, whatever the network did and however long it
/// took. All runs go at once, so the machine is busy while they play.
TEST(ReplayRepeatTest, AReplayFromTheBootEndsInOneDumpWhateverTheRegionRequestDoes)
{
    using Answer = tools::RegionEndpoint::Answer;
    const test::TempFolder folder("replay-repeat");
    test::ClosedPort refused;
    test::LocalEndpoint serverError(Answer{.status = 500});
    test::LocalEndpoint noMessage(Answer{.message = ""});
    test::LocalEndpoint lateNoMessage(Answer{.message = " ", .delaySeconds = 0.25});
    test::LocalEndpoint silent(Answer{.silent = true});
    struct Fault {
        const char* name;
        std::string domain;
        /// What the run's log says of the request; empty: that it did not fail.
        const char* logged;
    };
    const Fault faults[] = {
        {"refused", refused.Domain(), "the region request failed (Couldn't connect"},
        {"HTTP 500", serverError.Domain(), "the region request failed (HTTP status 500)"},
        {"no message", noMessage.Domain(), ""},
        {"no message after 0.25 s", lateNoMessage.Domain(), ""},
        {"never answers", silent.Domain(), "the region request failed (timed out after 3000 ms)"},
    };
    constexpr int kRuns = 3;
    const std::string replay = fs::path(PELORIN_SOURCE_DIR) / "content" / "replays" / "09-lose.json";

    struct Run {
        const Fault* fault;
        fs::path dir;
        test::ChildProgram program;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const Fault& fault : faults) {
        for (int i = 0; i < kRuns; ++i) {
            auto run = std::make_unique<Run>();
            run->fault = &fault;
            run->dir = folder / (std::to_string(runs.size()) + "-" + std::to_string(i));
            fs::create_directories(run->dir);
            std::string error;
            ASSERT_TRUE(run->program.Start(PELORIN_APP_BINARY,
                                           {"--headless", "--replay", replay, "--frames", "720", "--data-dir",
                                            (run->dir / "data").string(), "--dump", (run->dir / "dump.json").string(),
                                            "--events", (run->dir / "events.jsonl").string()},
                                           {{"PELORIN_REGION_DOMAIN", fault.domain},
                                            {"PELORIN_REGION_CA_FILE", test::SharedCertificates().caFile.string()}},
                                           run->dir / "output.txt", error))
                << error;
            runs.push_back(std::move(run));
        }
    }

    std::string first;
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run->fault->name) + ", " + run->dir.filename().string());
        ASSERT_EQ(run->program.Wait(), 0) << run->program.Output();
        // The fault happened as meant, the game scene was reached and the stroke was drawn.
        std::vector<std::string> phases;
        bool failed = false;
        bool loggedAsMeant = false;
        std::ifstream events(run->dir / "events.jsonl");
        for (std::string line; std::getline(events, line);) {
            const nlohmann::json event = nlohmann::json::parse(line);
            if (event["type"] == "phase") {
                phases.push_back(event["value"]);
            }
            const std::string text = event.value("text", "");
            failed = failed || text.find("the region request failed") != std::string::npos;
            loggedAsMeant = loggedAsMeant || (run->fault->logged[0] != '\0' && text.find(run->fault->logged) != std::string::npos);
        }
        if (run->fault->logged[0] == '\0') {
            EXPECT_FALSE(failed);
        } else {
            EXPECT_TRUE(loggedAsMeant) << "the log does not say \"" << run->fault->logged << "\"";
        }
        EXPECT_EQ(phases, (std::vector<std::string>{"Draw", "Playing", "GameOver", "ShowResultGameOver"}));

        const std::string dump = ReadText(run->dir / "dump.json");
        ASSERT_FALSE(dump.empty());
        if (first.empty()) {
            first = dump;
        } else {
            EXPECT_TRUE(dump == first) << "the dump differs from the first run's at " << FirstDifference(dump, first);
        }
    }
    EXPECT_EQ(noMessage.endpoint.RequestCount(), kRuns);
    EXPECT_EQ(lateNoMessage.endpoint.RequestCount(), kRuns);
}

} // namespace
