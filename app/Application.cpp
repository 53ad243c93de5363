#include "app/Application.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <coroutine>
#include <exception>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <future>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/DemoScene.h"
#include "app/RunDriver.h"
#include "engine/audio/Audio.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/input/ReplayScript.h"
#include "engine/input/ScriptedPointerSource.h"
#include "engine/loop/Engine.h"
#include "engine/loop/HeadlessDriver.h"
#include "engine/net/HttpRequest.h"
#include "engine/platform/Browser.h"
#include "engine/platform/EventsFile.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SdlHaptics.h"
#include "engine/platform/LaunchUrl.h"
#include "engine/platform/PluginBridge.h"
#include "engine/platform/SdkCallLog.h"
#include "engine/platform/UrlOpener.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/rx/LiveSubscriptionCount.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/prefs/DefaultDataDir.h"
#include "engine/ui/Font.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/UiSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneDump.h"
#include "game/GameScene.h"
#include "game/GameScenes.h"
#include "game/StageLook.h"
#include "game/boot/AndroidUrlParameterHandler.h"
#include "game/boot/BootScene.h"
#include "game/boot/BootSettings.h"
#include "game/debug/DebugControls.h"
#include "game/drawing/DrawerOverrides.h"
#include "game/input/FingerSprite.h"
#include "game/play/LavaSurface.h"
#include "game/screens/ReloadIcon.h"
#include "game/core/GameProject.h"
#include "game/core/StageFile.h"
#include "game/sound/SoundSwitches.h"

namespace app {
namespace {

int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "pelorin: %s\n", message.c_str());
    return status;
}

/// World points of a replay land on the drawing plane z = 0 and reach the screen through the
/// main camera of the frame they are played in.
glm::vec2 WorldToScreen(glm::vec2 world)
{
    if (engine::Camera* camera = engine::Camera::Main()) {
        const glm::vec3 screen = camera->WorldToScreenPoint({world.x, world.y, 0.0f});
        return {screen.x, screen.y};
    }
    engine::Log::Warning("Replay: no main camera to place a world point; it is used as pixels");
    return world;
}

/// A window run plays its sound on the default device; an offscreen run only when SDL_AUDIODRIVER
/// names a driver that goes somewhere (disk: the mix is written to SDL_DISKAUDIOFILE); a headless
/// run never opens one.
bool WantsSoundDevice(RunMode mode)
{
    if (mode == RunMode::Window) {
        return true;
    }
    const char* driver = mode == RunMode::Offscreen ? std::getenv("SDL_AUDIODRIVER") : nullptr;
    return driver && *driver && std::string_view(driver) != "dummy";
}

bool WriteDump(const std::string& path, engine::Engine& engine)
{
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        return false;
    }
    nlohmann::json dump = engine::DumpScenes(engine.Scenes());
    dump["frame"] = engine.GetClock().frameCount;
    dump["time"] = engine.GetClock().time;
    dump["services"] = engine::DumpServiceSdks();
    dump["liveSubscriptions"] = engine::rx::LiveSubscriptionCount();
    out << dump.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return static_cast<bool>(out);
}

/// Why a display is missing, as one line that names the ways to run without one.
std::string NoDisplay(const std::string& why)
{
    return why + "; a window needs one: run with --offscreen (drawn, no display) or --headless (not drawn)";
}

/// Empty when `path` names a folder or can be made as one; otherwise why not (the nearest part
/// of it that exists is a file).
std::string DataDirProblem(const std::filesystem::path& dir)
{
    std::filesystem::path probe = dir;
    while (!probe.empty()) {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(probe, error);
        if (status.type() == std::filesystem::file_type::not_found) {
            const std::filesystem::path parent = probe.parent_path();
            if (parent == probe) {
                break;
            }
            probe = parent;
            continue;
        }
        if (error || std::filesystem::is_directory(status)) {
            // A folder, or a question only the store can answer (it says so and keeps the values
            // in memory).
            return {};
        }
        return probe == dir ? "--data-dir " + dir.string() + " is a file, not a folder"
                            : "--data-dir " + dir.string() + " cannot be made: " + probe.string() + " is a file";
    }
    return {};
}

/// Empty when the file at `path` can be written at the end of the run; otherwise why not. The
/// check opens it for writing without changing it (a file it had to make is removed again).
std::string Unwritable(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return "it is a folder";
    }
    const bool existed = std::filesystem::exists(path, error);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return std::strerror(errno);
    }
    ::close(fd);
    if (!existed) {
        ::unlink(path.c_str());
    }
    return {};
}

} // namespace

/// A run's state lives in the frame of Play(), a coroutine: on the desktop it runs to its end
/// inside the call; in a page it waits at the page's loop, its frame (every object the start
/// made) kept for the frames the browser asks for, while Run() and main return to the page.
class Application::Playing {
public:
    struct promise_type {
        int status = 0;
        std::exception_ptr failure;

        Playing get_return_object() { return Playing(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        // Kept after the end, for Status() to read.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_value(int value) { status = value; }
        void unhandled_exception() { failure = std::current_exception(); }
    };

    explicit Playing(std::coroutine_handle<promise_type> handle) : _handle(handle) {}
    Playing(Playing&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Playing& operator=(Playing&&) = delete;
    /// An ended run's frame goes; one the page's loop still runs stays with the page.
    ~Playing()
    {
        if (_handle && _handle.done()) {
            _handle.destroy();
        }
    }

    bool Over() const { return _handle.done(); }
    /// The exit status of an ended run; what escaped it is thrown on from here.
    int Status() const
    {
        if (_handle.promise().failure) {
            std::rethrow_exception(_handle.promise().failure);
        }
        return _handle.promise().status;
    }

private:
    std::coroutine_handle<promise_type> _handle;
};

std::vector<std::string> Application::SceneNames()
{
    engine::Engine engine;
    RegisterDemoScene(engine.Scenes());
    (void)game::RegisterGameScenes(engine.Scenes(), {});
    std::vector<std::string> names = engine.Scenes().RegisteredNames();
    std::sort(names.begin(), names.end());
    return names;
}

int Application::Run()
{
    // What the command line asks for that cannot be had stops the run before anything starts.
    if (_options.mode == RunMode::Window) {
        if (const std::string missing = engine::SdlPlatform::MissingDisplay(); !missing.empty()) {
            return Fail(1, NoDisplay(missing));
        }
    }
    if (!_options.dataDir.empty()) {
        if (const std::string problem = DataDirProblem(_options.dataDir); !problem.empty()) {
            return Fail(2, problem);
        }
    }
    if (!_options.dumpFile.empty()) {
        if (const std::string why = Unwritable(_options.dumpFile); !why.empty()) {
            return Fail(2, "cannot write the dump file " + _options.dumpFile + ": " + why);
        }
    }
    if (!_options.screenshotFile.empty() && _options.mode != RunMode::Headless) {
        if (const std::string why = Unwritable(_options.screenshotFile); !why.empty()) {
            return Fail(2, "cannot write the screenshot " + _options.screenshotFile + ": " + why);
        }
    }

    Playing play = Play();
    return play.Over() ? play.Status() : kRunsInPage;
}

Application::Playing Application::Play()
{
    engine::Engine engine;

    // A quiet start: developer lines reach stderr only when asked for; the DBG controls only
    // with --debug. Both are put back when the run ends.
    const engine::LogLevel stderrLevel = engine::Log::StderrLevel();
    engine::Log::SetStderrLevel(_options.verbose ? engine::LogLevel::Debug : engine::LogLevel::Info);
    const bool debugShown = Hacking::DebugControlsShown();
    Hacking::ShowDebugControls(_options.debug);
    struct RestoreQuietStart {
        engine::LogLevel level;
        bool debug;
        ~RestoreQuietStart()
        {
            engine::Log::SetStderrLevel(level);
            Hacking::ShowDebugControls(debug);
        }
    } restoreQuietStart{stderrLevel, debugShown};

    // Events file first, so that every later log line reaches it.
    engine::EventsFile events;
    if (!_options.eventsFile.empty()) {
        const bool opened = events.Open(_options.eventsFile, [&engine] {
            // Work done while starting, before the first frame, counts as frame 0.
            return engine::EventsFile::Stamp{std::max<std::int64_t>(0, engine.GetClock().frameCount),
                                             engine.GetClock().time};
        });
        if (!opened) {
            co_return Fail(2, "cannot write the events file " + _options.eventsFile);
        }
        engine::EventsFile::SetCurrent(&events);
    }

    // A replay is read before anything starts: a bad one stops the run with its reason.
    std::optional<engine::ReplayScript> replay;
    if (!_options.replayFile.empty()) {
        engine::ReplayScript::ParseResult parsed = engine::ReplayScript::Load(_options.replayFile);
        if (!parsed.error.empty()) {
            co_return Fail(2, parsed.error);
        }
        replay = std::move(parsed.script);
        // Drawer overrides are checked now, so that a bad one stops the run before it starts; the
        // drawers apply them when their scene creates them.
        PEL::Presenter::CreateDrawMesh::Settings check;
        const std::string source = _options.replayFile + ": drawer";
        if (const std::string error = PEL::Presenter::ApplyDrawerOverrides(check, replay->drawer, source);
            !error.empty()) {
            co_return Fail(2, error);
        }
        PEL::Presenter::SetSceneDrawerOverrides(replay->drawer, source);
    }
    // Whatever way the run ends, the next run in this process starts without them.
    struct ClearOverrides {
        ~ClearOverrides() { PEL::Presenter::SetSceneDrawerOverrides(nlohmann::json::object()); }
    } clearOverrides;

    // Physics: one world for the run, with the project's layer table.
    engine::PhysicsWorld physics;
    {
        const std::filesystem::path layersFile = std::filesystem::path(PELORIN_CONTENT_DIR) / "physics" / "layers.json";
        engine::LayerMatrixResult layers = engine::LayerCollisionMatrix::LoadFile(layersFile);
        if (!layers.Ok()) {
            co_return Fail(2, layers.error);
        }
        physics.SetLayers(*layers.matrix);
    }
    engine.SetPhysics(&physics);

    // The boot settings are content: a bad file stops the run with its reason.
    if (const std::string error = Boot::BootSettings::LoadDefault(); !error.empty()) {
        co_return Fail(2, error);
    }

    // The launch URL's parameter text, as the platform's launch-URL plug-in reports it.
    engine::LaunchUrl::SetParameterText(_options.url.value_or(std::string()));
    engine::PluginBridge::RegisterStatic(QV::PTT::AndroidUrlParameterHandler::PluginClassName,
                                         QV::PTT::AndroidUrlParameterHandler::PluginMethodName,
                                         [] { return engine::LaunchUrl::ParameterText(); });
    // Only a window run hands links to the browser; the others log what they would open. Their
    // frames outrun the clock, so a network check there waits for the network up to the 100 ms
    // between two checks: the consent flow then meets its answers at about the same frame.
    // A replay there must repeat exactly, through the boot too: its run settles the region
    // request at its second check, 0.1 s of game time after sending, waiting within that frame
    // for the answer, the failure or the time limit; the game scene then starts at the same
    // frame however the network and the machine behave.
    struct ResetRequestWaits {
        ~ResetRequestWaits()
        {
            engine::HttpRequest::SetPollWait(0.0);
            engine::HttpRequest::SetSettleAtSecondPoll(false);
        }
    } resetRequestWaits;
    if (_options.mode != RunMode::Window) {
        engine::HttpRequest::SetPollWait(0.1);
        engine::HttpRequest::SetSettleAtSecondPoll(replay.has_value());
        engine::UrlOpener::SetLauncher([](const std::vector<std::string>& argv) {
            engine::Log::Info("Link not handed to " + argv.front() + " outside window mode: " + argv.back());
            return true;
        });
    }

    // The preference store: saved on Save(), on pause and at a clean exit.
    engine::PreferenceStore prefs;
    const std::filesystem::path dataDir =
        _options.dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(_options.dataDir);
    (void)prefs.Open(dataDir);
    prefs.Attach(engine);
    engine::PreferenceStore::SetCurrent(&prefs);

    // Graphics: a window or an offscreen surface; headless runs have none.
    std::unique_ptr<engine::SdlPlatform> platform;
    std::unique_ptr<engine::Renderer> renderer;
    // What the game can rebuild (compiled shaders, the glyphs of the first frame) is kept with a
    // given data folder (tests and benchmarks stay inside theirs), otherwise in the user's cache
    // folder.
    const std::filesystem::path cacheDir =
        _options.dataDir.empty() ? engine::DefaultCacheDir() : std::filesystem::path(_options.dataDir) / "cache";
    const std::filesystem::path glyphList = cacheDir.empty() ? std::filesystem::path() : cacheDir / "glyphs.txt";
    std::future<void> pictures;
    if (_options.mode != RunMode::Headless) {
        // While the window opens, the UI font's files open on one thread (a headless run draws no
        // text and opens the font only if something measures text), which also draws the glyphs
        // the last run's first frame showed, and another draws the lava's and the stone's
        // textures, the pointer's finger and the reload icon in turn. One thread for the pictures,
        // not one each: on two cores the second core has time for them all before the first
        // frame, and every thread started beside the window's opening held the main thread for
        // some 0.3 to 0.7 ms (a stack mapped while the others fault pages in).
        if (engine::Browser::kBackgroundThreads) {
            engine::Font::PreloadDefault(glyphList);
            pictures = std::async(std::launch::async, [] {
                PEL::Presenter::PrepareLavaTextures();
                game::PrepareStoneTexture();
                PEL::Presenter::PrepareFingerSprite();
                PEL::Presenter::PrepareReloadIcon();
            });
        }
        platform = std::make_unique<engine::SdlPlatform>();
        engine::SdlPlatform::Options platformOptions;
        platformOptions.mode = _options.mode == RunMode::Offscreen ? engine::SdlPlatform::Mode::Offscreen
                                                                   : engine::SdlPlatform::Mode::Window;
        platformOptions.width = _options.width;
        platformOptions.height = _options.height;
        std::string error;
        if (!platform->Init(platformOptions, &error)) {
            if (error.starts_with("no display found")) {
                co_return Fail(1, NoDisplay(error));
            }
            co_return Fail(1, "cannot start the " +
                               std::string(_options.mode == RunMode::Offscreen ? "offscreen surface" : "window") +
                               ": " + error + (_options.mode == RunMode::Window ? " (try --offscreen or --headless)" : ""));
        }
        platform->Attach(engine);
        std::filesystem::path shaderCache = cacheDir;
        if (engine::Browser::kInBrowser) {
            // WebGL keeps no program binaries; the browser caches compiled shaders itself.
            shaderCache.clear();
        }
        if (!shaderCache.empty()) {
            shaderCache /= "shaders";
        }
        renderer = std::make_unique<engine::Renderer>(platform.get(), shaderCache);
        if (!renderer->Ready()) {
            co_return Fail(1, "cannot start the renderer: " + renderer->Error());
        }
        engine.SetRenderer(renderer.get());
        if (!_options.screenshotFile.empty()) {
            renderer->KeepLastFrame(true);
        }
    } else {
        if (!_options.screenshotFile.empty()) {
            engine::Log::Warning("--screenshot is ignored in headless mode: nothing is drawn");
        }
        if (_options.width > 0 && _options.height > 0) {
            engine::Screen::SetSize(_options.width, _options.height);
        }
    }

    // Sound and vibration. Every run lists the sounds it starts in the events file. The sound
    // device and the vibration motor are opened on another thread after the first drawn frame: neither
    // the first frame nor any later one waits for the sound system (8 ms here, 40 ms cold).
    engine::Audio audio;
    engine::Audio::SetCurrent(&audio);
    const bool wantsSound = WantsSoundDevice(_options.mode);
    const bool wantsHaptics = _options.mode == RunMode::Window;
    std::unique_ptr<engine::SdlAudioOutput> soundOut;
    std::unique_ptr<engine::SdlHaptics> haptics;
    // Only the opening thread touches the two above until `soundTaken`.
    bool soundTaken = false;
    std::future<std::string> soundOpening;
    auto openSound = [&] {
        if (soundOpening.valid() || (!wantsSound && !wantsHaptics)) {
            return;
        }
        // A page has no other thread: it opens them when they are taken, on the main thread.
        const std::launch policy = engine::Browser::kBackgroundThreads ? std::launch::async : std::launch::deferred;
        soundOpening = std::async(policy, [&soundOut, &haptics, &audio, wantsSound, wantsHaptics] {
            std::string error;
            if (wantsSound) {
                soundOut = std::make_unique<engine::SdlAudioOutput>(audio.GetMixer());
                if (!soundOut->Open(&error)) {
                    soundOut.reset();
                }
            }
            if (wantsHaptics) {
                haptics = engine::SdlHaptics::Open();
            }
            return error;
        });
    };
    auto takeSound = [&] {
        if (soundTaken || !soundOpening.valid() ||
            soundOpening.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
            return;
        }
        soundTaken = true;
        if (const std::string error = soundOpening.get(); !error.empty()) {
            engine::Log::Info("The game runs silent: " + error);
        }
        audio.SetOutputActive(soundOut != nullptr);
        engine::Haptics::SetDevice(haptics.get());
    };
    const int soundPause = engine.PauseChanged().Add([&soundOut, &soundTaken](bool paused) {
        if (soundTaken && soundOut) {
            soundOut->SetPaused(paused);
        }
    });
    // However the run ends, nothing is left pointing at these, and the opening is over.
    struct SoundCleanup {
        engine::Engine& engine;
        int pause;
        std::future<std::string>& opening;
        ~SoundCleanup()
        {
            engine.PauseChanged().Remove(pause);
            engine::Haptics::SetDevice(nullptr);
            if (opening.valid()) {
                opening.wait();
            }
        }
    } soundCleanup{engine, soundPause, soundOpening};
    PEL::Sound::GameAudioSession gameAudio(audio, wantsSound);

    // The UI lays out in the drawable's pixels (1080x1920 headless), handles the pointer once a
    // frame and is drawn over every camera.
    engine::UiScreen::SetSource([] { return glm::ivec2(engine::Screen::Width(), engine::Screen::Height()); });
    engine::UiSystem ui(engine);
    engine::DrawList2D overlay;
    if (renderer) {
        renderer->SetOverlayProvider([&ui, &overlay]() -> const engine::DrawList2D& {
            overlay.Clear();
            ui.BuildDrawList(overlay);
            return overlay;
        });
    }

    // A replay's pointer replaces the real one, and so does a driver's; its clicks go to the UI.
    RunDriver* const driver = _options.driver;
    std::unique_ptr<engine::ScriptedPointerSource> scripted;
    if (replay || driver) {
        scripted = std::make_unique<engine::ScriptedPointerSource>(
            replay ? replay->events : std::vector<engine::ReplayEvent>(), WorldToScreen,
            [&ui, driver](const std::string& path) {
                const bool clicked = ui.Click(path);
                if (driver) {
                    driver->Clicked(path, clicked);
                }
            });
        engine.SetPointerSource(scripted.get());
    }

    RegisterDemoScene(engine.Scenes());
    const game::StageListOffer offerStages = game::RegisterGameScenes(engine.Scenes(), _options.stagesDir);
    if (replay) {
        if (std::string error = game::PrepareReplayRun(replay->stage, replay->settings, _options.replayFile);
            !error.empty()) {
            co_return Fail(2, error);
        }
    }
    // The project container comes before the first scene: scene containers resolve from it.
    if (const game::ProjectStart project = game::StartProject(engine.Scenes()); !project.container) {
        co_return Fail(2, project.error);
    }
    const std::string first = _options.scene.empty() ? std::string(Boot::BootSceneName) : _options.scene;
    if (!engine.Scenes().IsRegistered(first)) {
        std::vector<std::string> names = engine.Scenes().RegisteredNames();
        std::sort(names.begin(), names.end());
        co_return Fail(2, "unknown scene \"" + first + "\"; --scene takes one of these:\n" + SceneList(names));
    }
    // A run that reaches the game scene checks every stage file first: a bad one stops the run
    // with its file and field, before anything is shown.
    if (first == Boot::BootSceneName || first == game::kGameSceneName) {
        const std::filesystem::path folder =
            _options.stagesDir.empty() ? PEL::Data::DefaultStageFolder() : std::filesystem::path(_options.stagesDir);
        PEL::Data::StageList stages = PEL::Data::LoadStageFolder(folder);
        if (!stages.errors.empty()) {
            std::string message = "bad stage content:";
            for (const std::string& error : stages.errors) {
                message += "\n  " + error;
            }
            co_return Fail(2, message);
        }
        if (stages.stages.empty()) {
            co_return Fail(2, "bad stage content: no stage file in " + folder.string());
        }
        // The game scene's first build takes this read instead of reading the folder again.
        offerStages(std::move(stages));
    }
    engine.Scenes().LoadSceneNow(first);
    std::optional<RunContext> run;
    if (driver) {
        run.emplace(RunContext{engine, ui, *scripted});
        driver->Start(*run);
    }

    // Frames: window mode in real time, the others with frames of exactly 1/60 s.
    std::int64_t limit = -1;
    if (_options.frames) {
        limit = *_options.frames;
    } else if (_options.seconds) {
        limit = static_cast<std::int64_t>(std::llround(*_options.seconds * 60.0));
    }
    // After each frame: the events file hears of the first frame each scene was shown in (the
    // scene active at the end of a frame is the one the next frame draws), then the observer and
    // the driver run. False once the driver ends the run.
    auto activeName = [&engine] {
        const engine::Scene* active = engine.Scenes().ActiveScene();
        return active ? active->Name() : std::string();
    };
    std::string upcoming = activeName();
    std::string shown;
    bool glyphListKept = false;
    auto afterFrame = [&] {
        if (!upcoming.empty() && upcoming != shown) {
            shown = upcoming;
            if (engine::EventsFile* file = engine::EventsFile::Current()) {
                file->Write("firstFrame", {{"value", shown}});
            }
        }
        upcoming = activeName();
        if (renderer && !glyphListKept && renderer->FramesDrawn() > 0) {
            // The glyphs of the first drawn frame, for the next start's font thread.
            glyphListKept = true;
            if (engine::Font* font = engine::Font::DefaultIfOpen(); font && !glyphList.empty() &&
                engine::Browser::kBackgroundThreads && !font->WriteGlyphList(glyphList)) {
                engine::Log::Debug("UI text: the first frame's glyphs could not be kept in " + glyphList.string());
            }
        }
        // The sound device opens, and the clips are made, once a frame has been drawn: before that
        // neither competes with the start for the cores (making the clips costs about 100 ms of
        // CPU). A start that finds the stored consent answer draws the game's frame first, since
        // the boot scene's frame is not drawn.
        if (!renderer || renderer->FramesDrawn() > 0) {
            openSound();
            takeSound();
            audio.Update();
        }
        if (_frameObserver) {
            _frameObserver(engine);
        }
        return !driver || driver->AfterFrame(*run);
    };
    // At the end of the run: the screenshot of the last frame and the dump; 1 if either failed.
    auto writeOutputs = [&] {
        int written = 0;
        if (renderer && !_options.screenshotFile.empty()) {
            const engine::Renderer::Result shot = renderer->Screenshot(_options.screenshotFile);
            if (!shot) {
                std::fprintf(stderr, "pelorin: the screenshot was not written: %s\n", shot.error.c_str());
                written = 1;
            }
        }
        if (!_options.dumpFile.empty() && !WriteDump(_options.dumpFile, engine)) {
            std::fprintf(stderr, "pelorin: cannot write the dump file %s\n", _options.dumpFile.c_str());
            written = 1;
        }
        return written;
    };
#ifdef __EMSCRIPTEN__
    if (_options.mode == RunMode::Window) {
        // A page runs a frame each time the browser asks for one. The run waits below for good
        // and everything it holds stays alive in its frame for the page's loop, which prints the
        // exit status when the run ends; Run() and main return to the page. A replay steps the
        // fixed frames of an offscreen run, so it plays the same frames.
        struct PageLoop {
            std::function<void()> frame;
        };
        static PageLoop pageLoop;
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        const auto start = last;
        std::int64_t ran = 0;
        pageLoop.frame = [&, fixedStep = replay.has_value()] {
            const auto now = Clock::now();
            engine.RunFrame(fixedStep ? engine::HeadlessDriver::kFrameTime : std::chrono::duration<double>(now - last).count());
            const bool goOn = afterFrame();
            last = now;
            ++ran;
            const bool limitReached = (_options.frames && ran >= *_options.frames) ||
                                      (_options.seconds && std::chrono::duration<double>(Clock::now() - start).count() >= *_options.seconds);
            if (engine.QuitRequested() || limitReached || !goOn) {
                emscripten_cancel_main_loop();
                const int status = writeOutputs();
                std::printf("pelorin-exit %d\n", status);
                std::fflush(stdout);
            }
        };
        emscripten_set_main_loop_arg([](void* loop) { static_cast<PageLoop*>(loop)->frame(); }, &pageLoop, 0, 0);
        co_await std::suspend_always{};
    }
#endif
    if (_options.mode == RunMode::Window) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto last = start;
        std::int64_t ran = 0;
        while (!engine.QuitRequested()) {
            const auto now = Clock::now();
            engine.RunFrame(std::chrono::duration<double>(now - last).count());
            const bool goOn = afterFrame();
            last = now;
            ++ran;
            if (_options.frames && ran >= *_options.frames) {
                break;
            }
            if (_options.seconds && std::chrono::duration<double>(Clock::now() - start).count() >= *_options.seconds) {
                break;
            }
            if (!goOn) {
                break;
            }
        }
    } else {
        // A driver says when its run is over; a limit, if given, still holds.
        const std::int64_t frames = limit > 0 ? limit : driver ? std::numeric_limits<std::int64_t>::max() : kDefaultFrames;
        engine::HeadlessDriver(engine).RunUntil([&] { return !afterFrame() || engine.QuitRequested(); }, frames);
    }

    const int status = writeOutputs();

    engine.Shutdown();
    if (soundOpening.valid()) {
        soundOpening.wait();
    }
    soundOut.reset();
    engine.SetPhysics(nullptr);
    engine.SetPointerSource(nullptr);
    engine.SetRenderer(nullptr);
    if (renderer) {
        renderer->SetOverlayProvider({});
    }
    engine::UiScreen::SetSource({});
    if (_options.mode == RunMode::Headless && _options.width > 0) {
        engine::Screen::Reset();
    }
    renderer.reset();
    platform.reset();
    engine::PreferenceStore::SetCurrent(nullptr);
    engine::EventsFile::SetCurrent(nullptr);
    engine::UrlOpener::SetLauncher({});
    co_return status;
}

} // namespace app
