#pragma once

namespace GSM {

/// The scene commands of the two-level scene model: a root scene stays loaded, one content
/// scene at a time is added on top of it and made active. Each command returns at once; the
/// scene work runs as a task on the main thread.
class ISceneController {
public:
    virtual ~ISceneController() = default;
    /// Unloads the current content scene and loads it again.
    virtual void ReloadScene() = 0;
    /// Replaces the current content scene by the scenario's next scene.
    virtual void NextScene() = 0;
    /// Tells the scenario that the current content scene has ended (no scene change).
    virtual void GameClear() = 0;
};

} // namespace GSM
