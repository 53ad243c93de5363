/*
 * Puts a start-up phase in front of the scene loader. The constructor starts a coroutine that
 * creates the loader once the provider reports completion. The public commands all pass through
 * Forward, which calls the loader or, while there is none, holds or drops the command. Whether
 * _sceneManageDomain is set is what separates the two phases.
 */
#include "game/flow/CustomSceneManageDomain.h"

#include <utility>

#include "engine/platform/Log.h"
#include "engine/tasks/DelayFrames.h"

namespace PEL::Domain {

CustomSceneManageDomain::CustomSceneManageDomain(std::shared_ptr<GSM::IGameScenario> gameScenario,
                                                 std::shared_ptr<ILoadStageIndexProvider> loadStageIndexProvider)
    : _gameScenario(std::move(gameScenario)), _loadStageIndexProvider(std::move(loadStageIndexProvider))
{
    if (!_loadStageIndexProvider) {
        engine::Log::Error("CustomSceneManageDomain: no stage-index provider was given; the loader starts without waiting for it");
    }
    // Started last, because the coroutine reads the members set above. It is not awaited, so
    // _lifetime is what ends it early.
    Initialize().Forget();
}

// The waiting coroutine uses this object's members, so it has to be cancelled before they are
// destroyed.
CustomSceneManageDomain::~CustomSceneManageDomain() { _lifetime.Cancel(); }

engine::Task<> CustomSceneManageDomain::Initialize()
{
    const engine::CancellationToken token = _lifetime.Token();
    // Checked once a frame, in the task phase, from the next frame on; the provider completes in
    // its constructor, so in practice the first check passes.
    do {
        co_await engine::Yield(token);
    } while (_loadStageIndexProvider && !_loadStageIndexProvider->Completed());
    _sceneManageDomain = std::make_shared<GSM::SceneManageDomain>(_gameScenario);
    // The exchange empties the member before the loop starts, so the loop walks a list that
    // nothing else can change. The loader is already set here, so Forward calls it instead of
    // holding the command again.
    for (const Command command : std::exchange(_heldCommands, {})) {
        Forward(command);
    }
}

void CustomSceneManageDomain::ReloadScene() { Forward(Command::ReloadScene); }
void CustomSceneManageDomain::NextScene() { Forward(Command::NextScene); }
void CustomSceneManageDomain::GameClear() { Forward(Command::GameClear); }

void CustomSceneManageDomain::Forward(Command command)
{
    if (!_sceneManageDomain) {
        if (command == Command::GameClear) {
            // No content scene has been loaded by the loader yet, so none can have ended.
            engine::Log::Info("CustomSceneManageDomain: the scene loader is not ready yet; no content scene to mark as ended");
            return;
        }
        engine::Log::Info("CustomSceneManageDomain: the scene loader is not ready yet; the command is held until it is");
        _heldCommands.push_back(command);
        return;
    }
    switch (command) {
    case Command::ReloadScene:
        _sceneManageDomain->ReloadScene();
        break;
    case Command::NextScene:
        _sceneManageDomain->NextScene();
        break;
    case Command::GameClear:
        _sceneManageDomain->GameClear();
        break;
    }
}

} // namespace PEL::Domain
