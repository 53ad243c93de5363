#pragma once

#include <memory>
#include <vector>

#include "engine/di/Inject.h"
#include "engine/di/Interfaces.h"
#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/Task.h"
#include "game/flow/IGameScenario.h"
#include "game/flow/ILoadStageIndexProvider.h"
#include "game/flow/ISceneController.h"
#include "game/flow/SceneManageDomain.h"

namespace PEL::Domain {

/// The project's scene controller. Its start-up task waits, checking once a frame from the next
/// frame on, until the stage-index provider has completed its migration, then creates the scene
/// loader (which, if the active scene is then the root scene, starts loading the first content
/// scene). The three scene commands are forwarded to the loader. A reload or a next scene asked
/// for before the loader exists is held, in order, and forwarded as soon as it does; a game clear
/// then is dropped, since no content scene of the loader can have ended yet.
class CustomSceneManageDomain final : public GSM::ISceneController {
public:
    using Interfaces = engine::Interfaces<GSM::ISceneController>;
    using Inject = engine::Inject<GSM::IGameScenario, ILoadStageIndexProvider>;

    CustomSceneManageDomain(std::shared_ptr<GSM::IGameScenario> gameScenario,
                            std::shared_ptr<ILoadStageIndexProvider> loadStageIndexProvider);
    /// Ends the start-up task if it is still waiting.
    ~CustomSceneManageDomain() override;
    CustomSceneManageDomain(const CustomSceneManageDomain&) = delete;
    CustomSceneManageDomain& operator=(const CustomSceneManageDomain&) = delete;

    void ReloadScene() override;
    void NextScene() override;
    void GameClear() override;

    /// True once the loader exists.
    bool IsReady() const { return _sceneManageDomain != nullptr; }
    /// The loader, or null while starting.
    GSM::SceneManageDomain* Loader() const { return _sceneManageDomain.get(); }

private:
    enum class Command { ReloadScene, NextScene, GameClear };

    engine::Task<> Initialize();
    void Forward(Command command);

    std::shared_ptr<GSM::IGameScenario> _gameScenario;
    std::shared_ptr<ILoadStageIndexProvider> _loadStageIndexProvider;
    std::shared_ptr<GSM::SceneManageDomain> _sceneManageDomain;
    std::vector<Command> _heldCommands;
    engine::CancellationSource _lifetime;
};

} // namespace PEL::Domain
