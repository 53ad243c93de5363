#pragma once

#include <string>

namespace engine {
class Engine;
class ScriptedPointerSource;
class UiSystem;
} // namespace engine

namespace app {

/// What a driver sees of a running game.
struct RunContext {
    engine::Engine& engine;
    engine::UiSystem& ui;
    /// The run's pointer: the replay's events, if there is a replay, and whatever the driver
    /// appends. Its clicks go to the UI, and their outcome to RunDriver::Clicked.
    engine::ScriptedPointerSource& pointer;
};

/// A program that plays a whole run from inside and reacts to the game, as a player would (the
/// soak in tools/soak). Set through Options::driver; never from the command line.
class RunDriver {
public:
    virtual ~RunDriver() = default;
    /// Once the first scene is built, before the first frame.
    virtual void Start(RunContext& run) = 0;
    /// After every frame (its destroys and scene loads done); returning false ends the run. A
    /// frame or second limit, if one is given, ends it too.
    virtual bool AfterFrame(RunContext& run) = 0;
    /// A scripted click of the pointer was played: `clicked` says whether the control took it
    /// (it was active and interactable).
    virtual void Clicked(const std::string& path, bool clicked)
    {
        (void)path;
        (void)clicked;
    }
};

} // namespace app
