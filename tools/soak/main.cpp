// pelorin_soak: plays the game scene stage after stage in one headless process and fails if the
// live game objects, components or subscriptions at the start of a stage differ from their
// figures after the warm-up, if the heap grows by more than the limit, or if the game crashes or
// stops. scripts/soak builds the release preset and runs it; CTest runs a short one.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "engine/platform/Log.h"
#include "game/core/GameSettings.h"
#include "tools/soak/SoakDriver.h"

namespace {

// The defaults quoted here are plain text copied from soak::Settings, so a change there has to be
// repeated here. 1024 kB stands for its heapLimit of 1024 * 1024 bytes.
constexpr const char* kUsage =
    "usage: pelorin_soak [--stages N] [--warmup N] [--heap-limit-kb N] [--progress N] [--data-dir DIR] [--offscreen] [--log]\n"
    "  --stages N        stage loops to play (default 2000)\n"
    "  --warmup N        loops before the figures are taken as the baseline (default 50)\n"
    "  --heap-limit-kb N largest heap growth from the warm-up to the end (default 1024)\n"
    "  --progress N      a progress line every N loops (default 100, 0 for none)\n"
    "  --data-dir DIR    the preference store's folder (default: a fresh one, removed at the end)\n"
    "  --offscreen       render every frame offscreen (real GL; slow: about 10 ms a frame)\n"
    "  --log             the game's log lines on stderr too\n";

// Accepts a whole decimal number from min to 100,000,000 and writes out only on success. The upper
// bound lets callers cast the result to int, and it also turns away overflowing input, which
// strtoll clamps to the largest long long.
bool ParseCount(const std::string& text, long long min, long long& out)
{
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Empty text needs its own test, because strtoll then leaves end on the terminator just as
    // after a full parse. For "12x" end stops on the x, so trailing characters are refused.
    if (text.empty() || *end != '\0' || value < min || value > 100'000'000) {
        return false;
    }
    out = value;
    return true;
}

// Returns 2 for main to pass on, which keeps a bad command line distinct from a failed soak, which
// exits with 1.
int Usage(const std::string& error)
{
    std::fprintf(stderr, "pelorin_soak: %s\n%s", error.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    soak::Settings settings;
    std::string dataDir;
    bool log = false;
    bool offscreen = false;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--log") {
            log = true;
            continue;
        }
        if (arg == "--offscreen") {
            offscreen = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            return Usage(arg + " needs a value");
        }
        // Advancing i consumes the value, so the loop does not read it as an option: for "--stages
        // 300" the next pass starts after the 300.
        const std::string& value = args[++i];
        long long number = 0;
        if (arg == "--stages") {
            if (!ParseCount(value, 1, number)) return Usage("--stages must be a whole number of at least 1, not '" + value + "'");
            settings.stages = static_cast<int>(number);
        } else if (arg == "--warmup") {
            if (!ParseCount(value, 0, number)) return Usage("--warmup must be a whole number, not '" + value + "'");
            settings.warmup = static_cast<int>(number);
        } else if (arg == "--heap-limit-kb") {
            if (!ParseCount(value, 0, number)) return Usage("--heap-limit-kb must be a whole number, not '" + value + "'");
            settings.heapLimit = static_cast<std::size_t>(number) * 1024;
        } else if (arg == "--progress") {
            if (!ParseCount(value, 0, number)) return Usage("--progress must be a whole number, not '" + value + "'");
            settings.progressEvery = static_cast<int>(number);
        } else if (arg == "--data-dir") {
            dataDir = value;
        } else {
            return Usage("unknown argument '" + arg + "'");
        }
    }
    // Checked after the loop because the options may come in either order and either may keep its
    // default. "--stages 40" alone is refused, since the warm-up is still 50.
    if (settings.warmup >= settings.stages) {
        return Usage("--warmup must be below --stages");
    }

    // A store of its own: the soak clears and writes the stage number thousands of times.
    bool ownFolder = false;
    // The process id keeps soaks running side by side apart, and the first remove_all clears what
    // an earlier process with the same id may have left. The error_code overload keeps a failed
    // removal from throwing. Only a folder named here is removed at the end; one given with
    // --data-dir stays.
    if (dataDir.empty()) {
        dataDir = (fs::temp_directory_path() / ("pelorin-soak-" + std::to_string(::getpid()))).string();
        std::error_code error;
        fs::remove_all(dataDir, error);
        ownFolder = true;
    }
    engine::Log::SetStderr(log);
    Core::GameSettings::Reset();

    int status = 0;
    {
        // Options holds a plain pointer to the driver, so the driver has to outlive the
        // Application. The block also destroys the driver before logging is switched back on and
        // the folder is removed.
        soak::SoakDriver driver(settings);
        app::Options options;
        options.mode = offscreen ? app::RunMode::Offscreen : app::RunMode::Headless;
        options.scene = "Game";
        options.dataDir = dataDir;
        options.driver = &driver;
        // The soak steps stages through the debug controls.
        options.debug = true;
        const auto start = std::chrono::steady_clock::now();
        // The Application is a temporary, gone by the end of this statement, so the measured
        // seconds include its construction and teardown as well as the run.
        const int run = app::Application(options).Run();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        std::fputs(driver.Report(seconds).c_str(), stdout);
        std::vector<std::string> failures = driver.Failures();
        if (run != 0) {
            // Added to the driver's own failures, so both are printed.
            failures.push_back("the game ended with status " + std::to_string(run));
        } else if (failures.empty() && driver.LoopsPlayed() <= settings.stages) {
            // Catches a run that ended early with status 0 and no recorded failure. The count has
            // to pass the setting: with 2000 stages, 2000 still fails and 2001 is accepted.
            failures.push_back("the run ended after " + std::to_string(driver.LoopsPlayed()) + " loops of " +
                               std::to_string(settings.stages));
        }
        if (failures.empty()) {
            std::puts("soak: OK");
        } else {
            for (const std::string& failure : failures) {
                std::printf("soak: FAILED: %s\n", failure.c_str());
            }
            // Recorded instead of returned at once, so that the clean-up below also runs after a
            // failed soak.
            status = 1;
        }
    }
    engine::Log::SetStderr(true);
    if (ownFolder) {
        std::error_code error;
        fs::remove_all(dataDir, error);
    }
    return status;
}
