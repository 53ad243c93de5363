// Whole-game figures measured inside one process: the application as `pelorin` runs it, driven by
// a generated replay, with an observer after every frame.
//
//   game_run_bench stages --scene NAME [--stages 20] [--data-dir DIR]
//     headless: stages back to back, each a 60-point round-tube stroke with colliders and body,
//     7 s of play and the clear, then the scene again; prints how much faster than real time
//     they ran and how much the heap grew over them. With the game scene the stages are the
//     shipped ones in turn (2 to 12; the first is a catch without a body), each played with its
//     clear replay's stroke taken at 60 points, and the run fails unless every one is cleared.
//   game_run_bench frames --scene NAME [--data-dir DIR]
//     offscreen: a finished 300-point stroke, then frames of play; prints the main thread's CPU
//     time per frame (the GPU's work runs on llvmpipe's threads and is not counted), its p99,
//     the draw calls, and the slowest frame among those in which the store saved.
//   game_run_bench stage-frames --scene Game [--stage K] [--data-dir DIR] [--frames-out FILE]
//     offscreen at 1080x1920: one shipped stage (default 2) with its clear stroke; prints the wall
//     time of each frame from the stroke's start to the end of play: median, p99, max (and writes
//     each frame's wall and main-thread CPU milliseconds to FILE, to see what a slow one does).
//   game_run_bench store-consent --data-dir DIR
//     stores a consent answer (tracking approved, dialog shown), as a second start finds it.
//
// Output: one JSON object on stdout. scripts/bench runs these and compares them with the budgets.

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "engine/loop/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/boot/PrivacyTrackingConsentPrefs.h"
#include "game/core/GameDataManager.h"
#include "game/core/StageFile.h"
#include "game/flow/EngineStore.h"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

/// Frames of one stage: the stroke starts at frame 30 and takes a frame a point; play lasts 7 s
/// from its end; a second for the clear and the result.
constexpr int kStrokeStart = 30;
constexpr int kResultFrames = 60;
constexpr int kStageFrames = kStrokeStart + 62 + 7 * 60 + kResultFrames;

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

/// A 60-point stroke across the lower half of the drawing field, 0.1 apart.
Json StageStroke()
{
    Json points = Json::array();
    for (int i = 0; i < 60; ++i) {
        const float x = -2.95f + 0.1f * static_cast<float>(i);
        points.push_back({x, -2.0f + 0.3f * std::sin(x)});
    }
    return points;
}

/// `stroke` taken at `count` points evenly spaced along its length (the ends kept).
Json Resampled(const std::vector<glm::vec2>& stroke, int count)
{
    std::vector<float> along(stroke.size(), 0.0f);
    for (std::size_t i = 1; i < stroke.size(); ++i) {
        along[i] = along[i - 1] + glm::distance(stroke[i - 1], stroke[i]);
    }
    Json points = Json::array();
    std::size_t segment = 1;
    for (int k = 0; k < count; ++k) {
        const float at = along.back() * static_cast<float>(k) / static_cast<float>(count - 1);
        while (segment + 1 < stroke.size() && along[segment] < at) {
            ++segment;
        }
        const float length = along[segment] - along[segment - 1];
        const float t = length > 0.0f ? std::clamp((at - along[segment - 1]) / length, 0.0f, 1.0f) : 0.0f;
        const glm::vec2 point = glm::mix(stroke[segment - 1], stroke[segment], t);
        points.push_back({point.x, point.y});
    }
    return points;
}

/// One stage of the run: its number and the stroke that clears it.
struct StagePlay {
    int stage = 0;
    Json stroke;
};

/// The clear replay of a shipped stage, false when there is none; `error` says why one is unusable.
bool ClearingStage(int stage, StagePlay& play, std::string& error)
{
    const fs::path replays = PEL::Data::DefaultStageFolder().parent_path() / "replays";
    char name[32];
    std::snprintf(name, sizeof name, "%02d-clear.json", stage);
    const fs::path file = replays / name;
    if (!fs::exists(file)) {
        error = "no clear replay " + file.string();
        return false;
    }
    std::ifstream in(file);
    const Json replay = Json::parse(in, nullptr, false);
    if (replay.is_discarded() || !replay.contains("events") || replay["events"].empty() ||
        !replay["events"][0].contains("stroke") || replay["events"][0]["stroke"].size() < 2) {
        error = file.string() + ": no stroke";
        return false;
    }
    std::vector<glm::vec2> stroke;
    for (const Json& point : replay["events"][0]["stroke"]) {
        stroke.emplace_back(point[0].get<float>(), point[1].get<float>());
    }
    play = {stage, Resampled(stroke, 60)};
    return true;
}

/// The shipped stages from the second on, each with its clear replay's stroke at 60 points, or
/// the reason they cannot be read.
std::vector<StagePlay> ClearingStages(std::string& error)
{
    std::vector<StagePlay> plays;
    for (int stage = 2;; ++stage) {
        StagePlay play;
        std::string missing;
        if (!ClearingStage(stage, play, missing)) {
            if (missing.rfind("no clear replay", 0) != 0) {
                error = missing;
                return {};
            }
            break;
        }
        plays.push_back(std::move(play));
    }
    if (plays.empty()) {
        error = "no clear replay in " + (PEL::Data::DefaultStageFolder().parent_path() / "replays").string();
    }
    return plays;
}

/// 300 points: five passes across the field, back and forth, below the NG area.
Json LongStroke()
{
    Json points = Json::array();
    for (int pass = 0; pass < 5; ++pass) {
        const float y = -3.2f + 0.6f * static_cast<float>(pass);
        for (int i = 0; i < 60; ++i) {
            const int step = pass % 2 == 0 ? i : 59 - i;
            points.push_back({-2.95f + 0.1f * static_cast<float>(step), y});
        }
    }
    return points;
}

Json ReplayWith(Json stroke, int frame)
{
    return Json{{"drawer", {{"_lineType", "Circle3D"}, {"_useCollider", true}, {"_useRigidbody", true}}},
                {"events", Json::array({{{"frame", frame}, {"stroke", std::move(stroke)}, {"framesPerPoint", 1}}})}};
}

fs::path WriteReplay(const fs::path& dir, const Json& replay)
{
    const fs::path file = dir / "replay.json";
    std::ofstream(file) << replay.dump();
    return file;
}

struct Args {
    std::string command;
    std::string scene;
    std::string dataDir;
    int stages = 20;
    /// With the game scene: play only this shipped stage, again and again, as its stage file
    /// sets up the drawer (0: the stages from the second on, in turn, with a round tube).
    int stage = 0;
    /// stage-frames: also write every measured frame here, one line each (wall ms, main-thread CPU ms).
    std::string framesOut;
};

int Usage()
{
    std::fprintf(stderr, "usage: game_run_bench stages|frames|stage-frames --scene NAME [--stages N] [--stage K] [--data-dir DIR] [--frames-out FILE]\n"
                         "       game_run_bench store-consent --data-dir DIR\n");
    return 2;
}

fs::path WorkDir(const Args& args)
{
    fs::path dir = args.dataDir.empty() ? fs::temp_directory_path() / ("pelorin-bench-" + std::to_string(getpid()))
                                        : fs::path(args.dataDir);
    fs::create_directories(dir);
    return dir;
}

int StoreConsent(const Args& args)
{
    engine::PreferenceStore store;
    (void)store.Open(WorkDir(args));
    store.SetInt(QV::PTT::PrivacyTrackingConsentPrefs::TrackingApprovedPlayerPrefsKey, 1);
    store.SetInt(QV::PTT::PrivacyTrackingConsentPrefs::ConsentDialogShownPlayerPrefsKey, 1);
    if (!store.Save()) {
        std::fprintf(stderr, "game_run_bench: the consent answer was not saved\n");
        return 1;
    }
    std::printf("{\"stored\": true}\n");
    return 0;
}

int Stages(const Args& args)
{
    const fs::path dir = WorkDir(args);
    const bool game = args.scene == "Game";
    std::vector<StagePlay> plays;
    if (game && args.stage > 0) {
        std::string error;
        StagePlay play;
        if (!ClearingStage(args.stage, play, error)) {
            std::fprintf(stderr, "game_run_bench: %s\n", error.c_str());
            return 1;
        }
        plays.push_back(std::move(play));
    } else if (game) {
        std::string error;
        plays = ClearingStages(error);
        if (plays.empty()) {
            std::fprintf(stderr, "game_run_bench: %s\n", error.c_str());
            return 1;
        }
    } else {
        plays.push_back({0, StageStroke()});
    }
    const auto playOf = [&plays](int stage) -> const StagePlay& {
        return plays[static_cast<std::size_t>(stage) % plays.size()];
    };
    // The stroke comes back at the same frame of every stage: the replay's frames count from the
    // run's start, so each stage gets its own stroke.
    Json replay = ReplayWith(playOf(0).stroke, kStrokeStart);
    if (args.stage > 0) {
        replay.erase("drawer"); // the stage's own drawer, as a player meets it
    }
    if (game) {
        replay["stage"] = playOf(0).stage;
    }
    for (int stage = 1; stage < args.stages; ++stage) {
        replay["events"].push_back(
            {{"frame", stage * kStageFrames + kStrokeStart}, {"stroke", playOf(stage).stroke}, {"framesPerPoint", 1}});
    }
    app::Options options;
    options.mode = app::RunMode::Headless;
    options.scene = args.scene;
    options.dataDir = dir.string();
    options.replayFile = WriteReplay(dir, replay).string();
    options.frames = static_cast<std::int64_t>(args.stages) * kStageFrames;
    const fs::path eventsFile = dir / "events.jsonl";
    if (game) {
        options.eventsFile = eventsFile.string();
    }

    using Clock = std::chrono::steady_clock;
    std::vector<std::size_t> heapAtStage;
    Clock::time_point start;
    Clock::time_point end;
    std::int64_t frames = 0;
    app::Application application(options);
    application.SetFrameObserver([&](engine::Engine& engine) {
        if (frames == 0) {
            start = Clock::now();
            heapAtStage.push_back(HeapInUse());
        }
        ++frames;
        if (frames % kStageFrames == 0) {
            // The stage is over: its heap figure is taken before the next one loads.
            heapAtStage.push_back(HeapInUse());
            end = Clock::now();
            if (static_cast<int>(heapAtStage.size()) <= args.stages) {
                if (game) {
                    // The next stage in turn, as the stage loop stores it when a player goes on.
                    SDM::EngineStore().SetInt(PEL::Presenter::GameDataManager::kStageNoKey,
                                              playOf(static_cast<int>(heapAtStage.size()) - 1).stage);
                }
                engine.Scenes().LoadSceneAsync(args.scene);
            }
        }
    });
    const int status = application.Run();
    if (status != 0 || static_cast<int>(heapAtStage.size()) < args.stages + 1) {
        std::fprintf(stderr, "game_run_bench: the run ended early (status %d)\n", status);
        return 1;
    }
    // Each stage must end cleared: the game phases of the run, split where a stage starts drawing.
    int cleared = 0;
    if (game) {
        std::vector<std::vector<std::string>> phases;
        std::ifstream in(eventsFile);
        for (std::string line; std::getline(in, line);) {
            const Json event = Json::parse(line, nullptr, false);
            if (event.is_discarded() || event.value("type", "") != "phase") {
                continue;
            }
            const std::string phase = event.value("value", "");
            if (phase == "Draw" || phases.empty()) {
                phases.emplace_back();
            }
            phases.back().push_back(phase);
        }
        for (std::size_t i = 0; i < phases.size() && i < static_cast<std::size_t>(args.stages); ++i) {
            const auto has = [&](const char* name) {
                return std::find(phases[i].begin(), phases[i].end(), name) != phases[i].end();
            };
            if (!has("GameClear") || has("GameOver")) {
                std::string seen;
                for (const std::string& phase : phases[i]) {
                    seen += " " + phase;
                }
                std::fprintf(stderr, "game_run_bench: stage %zu of the run (stage %d) was not cleared; phases:%s\n",
                             i + 1, playOf(static_cast<int>(i)).stage, seen.c_str());
                return 1;
            }
            ++cleared;
        }
        if (cleared != args.stages) {
            std::fprintf(stderr, "game_run_bench: %d of %d stages were played to the clear\n", cleared, args.stages);
            return 1;
        }
    }
    const double wall = std::chrono::duration<double>(end - start).count();
    const double gameSeconds = static_cast<double>(frames - 1) / 60.0;
    Json out = {{"scene", args.scene},
                {"stages", args.stages},
                {"cleared", cleared},
                {"gameSeconds", gameSeconds},
                {"wallSeconds", wall},
                {"speedup", gameSeconds / wall},
                {"perStageMs", 1000.0 * wall / args.stages},
                {"heapFirstStageKiB", (static_cast<double>(heapAtStage[1]) - static_cast<double>(heapAtStage[0])) / 1024.0},
                {"heapGrowthKiB",
                 (static_cast<double>(heapAtStage.back()) - static_cast<double>(heapAtStage.front())) / 1024.0},
                {"heapAfterFirstStageGrowthKiB",
                 (static_cast<double>(heapAtStage.back()) - static_cast<double>(heapAtStage[1])) / 1024.0}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

/// One shipped stage offscreen at 1080x1920, as a player meets it: the wall time of every frame
/// from the one before the stroke starts to the end of play (the frame loop's own pacing: each
/// frame waits for the GPU's work on the one before it).
int StageFrames(const Args& args)
{
    const fs::path dir = WorkDir(args);
    const int stage = args.stage > 0 ? args.stage : 2;
    StagePlay play;
    std::string error;
    if (!ClearingStage(stage, play, error)) {
        std::fprintf(stderr, "game_run_bench: %s\n", error.c_str());
        return 1;
    }
    Json replay = ReplayWith(play.stroke, kStrokeStart);
    replay.erase("drawer");
    replay["stage"] = stage;
    app::Options options;
    options.mode = app::RunMode::Offscreen;
    options.scene = args.scene;
    options.dataDir = dir.string();
    options.replayFile = WriteReplay(dir, replay).string();
    options.frames = kStageFrames;

    using Clock = std::chrono::steady_clock;
    std::vector<double> frameMs;
    std::vector<double> cpuMs;
    std::int64_t frame = 0;
    Clock::time_point last;
    double lastCpu = 0.0;
    app::Application application(options);
    application.SetFrameObserver([&](engine::Engine&) {
        const Clock::time_point now = Clock::now();
        const double cpu = ThreadCpuSeconds();
        ++frame;
        if (frame >= kStrokeStart && frame < kStageFrames - kResultFrames) {
            frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            cpuMs.push_back((cpu - lastCpu) * 1000.0);
        }
        last = now;
        lastCpu = cpu;
    });
    const int status = application.Run();
    if (status != 0 || frameMs.empty()) {
        std::fprintf(stderr, "game_run_bench: the offscreen stage ended early (status %d)\n", status);
        return 1;
    }
    if (!args.framesOut.empty()) {
        std::ofstream out(args.framesOut);
        for (std::size_t i = 0; i < frameMs.size(); ++i) {
            out << frameMs[i] << ' ' << cpuMs[i] << '\n';
        }
        if (!out) {
            std::fprintf(stderr, "game_run_bench: cannot write %s\n", args.framesOut.c_str());
            return 1;
        }
    }
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&sorted](double q) { return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]; };
    // The stroke's first frame: the one its first point came in.
    const double strokeFirst = frameMs.size() > 1 ? frameMs[1] : frameMs[0];
    Json out = {{"scene", args.scene}, {"stage", stage},          {"frames", frameMs.size()},
                {"medianMs", at(0.5)},  {"p99Ms", at(0.99)},       {"maxMs", sorted.back()},
                {"strokeFirstFrameMs", strokeFirst}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

int Frames(const Args& args)
{
    const fs::path dir = WorkDir(args);
    // The stroke is done by frame 340; frames 400 on are measured. Every 30th of them the store
    // saves ten values, as the stage loop and the settings do.
    constexpr int kStroke = 30;
    constexpr int kMeasureFrom = 400;
    constexpr int kFrames = 1000;
    app::Options options;
    options.mode = app::RunMode::Offscreen;
    options.scene = args.scene;
    options.dataDir = dir.string();
    options.replayFile = WriteReplay(dir, ReplayWith(LongStroke(), kStroke)).string();
    options.frames = kFrames;

    std::vector<double> frameCpu;
    std::vector<double> saveFrameCpu;
    int maxDrawCalls = 0;
    std::int64_t frame = 0;
    double mark = 0.0;
    bool saved = false;
    bool saveFailed = false;
    app::Application application(options);
    application.SetFrameObserver([&](engine::Engine&) {
        const double now = ThreadCpuSeconds();
        ++frame;
        if (frame > kMeasureFrom) {
            const double cpu = now - mark;
            (saved ? saveFrameCpu : frameCpu).push_back(cpu);
            if (engine::Renderer* renderer = engine::Renderer::Current()) {
                maxDrawCalls = std::max(maxDrawCalls, renderer->DrawCallsLastFrame());
            }
        }
        saved = false;
        // A save counts against the next frame's figure: the observer runs between frames.
        if (frame >= kMeasureFrom && frame % 30 == 0) {
            if (engine::PreferenceStore* store = engine::PreferenceStore::Current()) {
                for (int i = 0; i < 10; ++i) {
                    store->SetInt("BenchKey" + std::to_string(i), static_cast<int>(frame) + i);
                }
                saveFailed = saveFailed || !store->Save();
                saved = true;
            }
        }
        if (saved) {
            // The save's own time joins the frame after it.
            mark = now;
        } else {
            mark = ThreadCpuSeconds();
        }
    });
    const int status = application.Run();
    if (status != 0 || frameCpu.empty()) {
        std::fprintf(stderr, "game_run_bench: the run failed (status %d)\n", status);
        return 1;
    }
    std::vector<double> sorted = frameCpu;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&sorted](double q) {
        const auto index = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1));
        return sorted[index] * 1000.0;
    };
    double saveMax = 0.0;
    for (double cpu : saveFrameCpu) {
        saveMax = std::max(saveMax, cpu * 1000.0);
    }
    Json out = {{"scene", args.scene},
                {"frames", frameCpu.size()},
                {"cpuMedianMs", at(0.5)},
                {"cpuP99Ms", at(0.99)},
                {"cpuMaxMs", sorted.back() * 1000.0},
                {"drawCallsMax", maxDrawCalls},
                {"saveFrames", saveFrameCpu.size()},
                {"saveFrameCpuMaxMs", saveMax},
                {"saveFailed", saveFailed}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Args args;
    if (argc < 2) {
        return Usage();
    }
    args.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return Usage();
        }
        if (arg == "--scene") {
            args.scene = argv[++i];
        } else if (arg == "--data-dir") {
            args.dataDir = argv[++i];
        } else if (arg == "--stages") {
            args.stages = std::atoi(argv[++i]);
        } else if (arg == "--stage") {
            args.stage = std::atoi(argv[++i]);
        } else if (arg == "--frames-out") {
            args.framesOut = argv[++i];
        } else {
            return Usage();
        }
    }
    if (args.command == "store-consent") {
        return args.dataDir.empty() ? Usage() : StoreConsent(args);
    }
    if (args.scene.empty() || args.stages < 1) {
        return Usage();
    }
    if (args.command == "stages") {
        return Stages(args);
    }
    if (args.command == "frames") {
        return Frames(args);
    }
    if (args.command == "stage-frames") {
        return StageFrames(args);
    }
    return Usage();
}
