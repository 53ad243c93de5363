#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/loop/HeadlessDriver.h"
#include "engine/platform/Log.h"

namespace test {

/// This test process's own folder under the system's temporary folder,
/// `pelorin-test-<pid>-<random>`: made on first use and removed, with everything in it, when the
/// process ends. Every file a test writes goes below it, so that suites running at the same time
/// (two build folders, debug beside asan, two ctest runs) never touch each other's files.
const std::filesystem::path& ProcessTempDir();

/// A fresh, empty folder below ProcessTempDir(), named after `label` and numbered, removed with
/// what it holds when the object goes.
class TempFolder {
public:
    explicit TempFolder(std::string_view label = "files");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    operator const std::filesystem::path&() const { return _path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

/// Records calls in order, for tests of callback order ("A.OnCreate", "B.OnUpdate", ...).
class CallRecorder {
public:
    void Add(std::string call) { _calls.push_back(std::move(call)); }
    const std::vector<std::string>& Calls() const { return _calls; }
    void Clear() { _calls.clear(); }
    /// The recorded calls that start with `prefix`, in order.
    std::vector<std::string> Matching(std::string_view prefix) const;

private:
    std::vector<std::string> _calls;
};

/// Captures log lines while it lives; stderr is muted meanwhile.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::pair<engine::LogLevel, std::string>>& Lines() const { return _lines; }
    bool Contains(std::string_view text) const;
    std::size_t Count(engine::LogLevel level) const;

private:
    std::vector<std::pair<engine::LogLevel, std::string>> _lines;
    int _sinkId;
};

/// A headless engine for a test: build a scene, step frames and seconds of 1/60 s frames.
class SceneTestContext {
public:
    SceneTestContext() : driver(engine) {}

    engine::Scene& CreateScene(const std::string& name = "Test") { return engine.Scenes().CreateScene(name); }
    void Step(std::int64_t frames = 1) { driver.RunFrames(frames); }
    void StepSeconds(double seconds) { driver.RunSeconds(seconds); }
    engine::SceneManager& Scenes() { return engine.Scenes(); }
    const engine::Clock& GetClock() const { return engine.GetClock(); }

    engine::Engine engine;
    engine::HeadlessDriver driver;
};

} // namespace test
