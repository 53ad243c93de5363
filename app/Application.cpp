#include "app/Application.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <thread>

#include "app/DemoScene.h"
#include "engine/loop/Engine.h"
#include "engine/loop/HeadlessDriver.h"
#include "engine/platform/EventsFile.h"
#include "engine/platform/Log.h"
#include "engine/prefs/DefaultDataDir.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/SceneDump.h"

namespace app {

int Application::Run()
{
    engine::Engine engine;
    engine::EventsFile events;
    if (!_options.eventsFile.empty()) {
        if (!events.Open(_options.eventsFile, [&engine] {
                // Work done while starting, before the first frame, counts as frame 0.
                return engine::EventsFile::Stamp{std::max<std::int64_t>(0, engine.GetClock().frameCount), engine.GetClock().time};
            })) {
            std::fprintf(stderr, "pelorin: cannot write the events file %s\n", _options.eventsFile.c_str());
            return 2;
        }
        engine::EventsFile::SetCurrent(&events);
    }

    // The preference store: saved on Save(), on pause and at a clean exit.
    engine::PreferenceStore prefs;
    const std::filesystem::path dataDir =
        _options.dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(_options.dataDir);
    (void)prefs.Open(dataDir);
    prefs.Attach(engine);
    engine::PreferenceStore::SetCurrent(&prefs);

    RegisterDemoScene(engine.Scenes());
    const std::string first = _options.scene.empty() ? std::string(kDemoSceneName) : _options.scene;
    if (!engine.Scenes().IsRegistered(first)) {
        std::fprintf(stderr, "pelorin: unknown scene \"%s\"\n", first.c_str());
        return 2;
    }
    engine.Scenes().LoadSceneNow(first);

    engine::HeadlessDriver driver(engine);
    if (_options.frames) {
        driver.RunFrames(*_options.frames);
    } else if (_options.seconds) {
        driver.RunSeconds(*_options.seconds);
    } else if (_options.mode == RunMode::Headless) {
        // Headless without a limit: a minute of game time.
        driver.RunSeconds(60.0);
    } else {
        using clock = std::chrono::steady_clock;
        auto last = clock::now();
        while (!engine.QuitRequested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            const auto now = clock::now();
            engine.RunFrame(std::chrono::duration<double>(now - last).count());
            last = now;
        }
    }
    if (!_options.dumpFile.empty()) {
        std::ofstream out(_options.dumpFile, std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "pelorin: cannot write the dump file %s\n", _options.dumpFile.c_str());
        } else {
            nlohmann::json dump = engine::DumpScenes(engine.Scenes());
            dump["frame"] = engine.GetClock().frameCount;
            dump["time"] = engine.GetClock().time;
            out << dump.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        }
    }
    engine.Shutdown();
    engine::PreferenceStore::SetCurrent(nullptr);
    engine::EventsFile::SetCurrent(nullptr);
    return 0;
}

} // namespace app
