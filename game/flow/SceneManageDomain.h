#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/Task.h"
#include "game/flow/IGameScenario.h"
#include "game/flow/ISceneController.h"

namespace GSM {

/// The scene loader over the root scene: loads content scenes additively, makes each the active
/// scene once loaded and unloads the previous one first. One scene change runs at a time, from its
/// command until the new scene is active; a command given meanwhile waits for it and then runs, so
/// two quick commands never leave two content scenes loaded. A failed load or unload ends its
/// task, which logs the failure, and lets the next command run.
class SceneManageDomain final : public ISceneController {
public:
    static constexpr const char* ChallengeStageMenuSceneName = "ChallengeStageMenu";
    /// The scene that stays loaded under the content scenes.
    static constexpr const char* RootSceneName = "Root";

    /// When the active scene is the root scene, starts loading the scenario's next scene at once.
    explicit SceneManageDomain(std::shared_ptr<IGameScenario> gameScenario);
    /// Ends the loader's waiting tasks (they stop without touching it).
    ~SceneManageDomain() override;
    SceneManageDomain(const SceneManageDomain&) = delete;
    SceneManageDomain& operator=(const SceneManageDomain&) = delete;

    /// Unloads the current content scene, then adds it again. Without a current content scene
    /// there is nothing of the loader's to reload: the active scene (if it is not the root scene)
    /// is reloaded by its name, replacing the loaded scenes, as the game scene's own reload does.
    void ReloadScene() override;
    void NextScene() override;
    /// Marks the current content scene as ended in the scenario; nothing without one.
    void GameClear() override;
    /// Replaces the current content scene by "ChallengeStageMenu".
    void ChallengeStageMenu();

    /// The content scene whose load was started last; empty until the first load.
    const std::string& CurrentScene() const { return _currentScene; }

private:
    /// Whose turn it is: commands take a ticket and run when it is served.
    struct Turns {
        std::int64_t next = 0;
        std::int64_t serving = 0;
    };

    /// Waits for this command's turn (no wait when none is under way).
    engine::Task<> TakeTurn(std::shared_ptr<Turns> turns, std::int64_t ticket);
    engine::Task<> InitialLoad(std::string sceneName);
    engine::Task<> LoadAdditive(std::string sceneName);
    engine::Task<> Unload(std::string sceneName);
    engine::Task<> InternalReloadScene();
    engine::Task<> InternalNextScene();
    engine::Task<> InternalLoadScene(std::string sceneName);

    std::shared_ptr<IGameScenario> _gameScenario;
    std::string _currentScene;
    std::shared_ptr<Turns> _turns = std::make_shared<Turns>();
    engine::CancellationSource _lifetime;
};

} // namespace GSM
