#include "app/Application.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/DemoScene.h"
#include "engine/loop/Engine.h"
#include "engine/loop/HeadlessDriver.h"
#include "engine/platform/EventsFile.h"
#include "engine/platform/Log.h"

namespace app {

int Application::Run()
{
    engine::Engine engine;
    engine::EventsFile events;
    if (!_options.eventsFile.empty()) {
        if (!events.Open(_options.eventsFile, [&engine] {
                return engine::EventsFile::Stamp{engine.GetClock().frameCount, engine.GetClock().time};
            })) {
            std::fprintf(stderr, "pelorin: cannot write the events file %s\n", _options.eventsFile.c_str());
            return 2;
        }
        engine::EventsFile::SetCurrent(&events);
    }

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
    engine.Shutdown();
    engine::EventsFile::SetCurrent(nullptr);
    return 0;
}

} // namespace app
