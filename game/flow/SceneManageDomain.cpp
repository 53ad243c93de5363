#include "game/flow/SceneManageDomain.h"

#include <functional>
#include <stdexcept>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/tasks/OperationAwaiter.h"
#include "engine/tasks/WaitUntil.h"

namespace GSM {
namespace {

engine::SceneManager& Scenes()
{
    engine::SceneManager* scenes = engine::SceneManager::Current();
    if (!scenes) {
        throw std::runtime_error("SceneManageDomain: no engine is running, so no scene can be loaded");
    }
    return *scenes;
}

/// The newest loaded scene of that name (the one a load just added).
engine::Scene* NewestScene(engine::SceneManager& scenes, const std::string& name)
{
    const std::vector<engine::Scene*> loaded = scenes.LoadedScenes();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        if ((*it)->Name() == name) {
            return *it;
        }
    }
    return nullptr;
}

/// Ends a command's turn when its routine ends, however it ends (done, failed or cancelled).
class TurnEnd {
public:
    explicit TurnEnd(std::function<void()> end) : _end(std::move(end)) {}
    ~TurnEnd() { _end(); }
    TurnEnd(const TurnEnd&) = delete;
    TurnEnd& operator=(const TurnEnd&) = delete;

private:
    std::function<void()> _end;
};

} // namespace

SceneManageDomain::SceneManageDomain(std::shared_ptr<IGameScenario> gameScenario) : _gameScenario(std::move(gameScenario))
{
    const engine::SceneManager* scenes = engine::SceneManager::Current();
    const engine::Scene* active = scenes ? scenes->ActiveScene() : nullptr;
    if (active && active->Name() == RootSceneName && _gameScenario) {
        InitialLoad(_gameScenario->GetNextSceneName()).Forget();
    }
}

SceneManageDomain::~SceneManageDomain() { _lifetime.Cancel(); }

void SceneManageDomain::ReloadScene() { InternalReloadScene().Forget(); }

void SceneManageDomain::NextScene() { InternalNextScene().Forget(); }

void SceneManageDomain::ChallengeStageMenu() { InternalLoadScene(ChallengeStageMenuSceneName).Forget(); }

void SceneManageDomain::GameClear()
{
    if (!_currentScene.empty() && _gameScenario) {
        _gameScenario->EndScenario(_currentScene);
    }
}

engine::Task<> SceneManageDomain::TakeTurn(std::shared_ptr<Turns> turns, std::int64_t ticket)
{
    // The awaitable is named rather than built in the co_await expression: GCC 12 drops a
    // reference too many from a shared pointer that a lambda in such an expression captures.
    engine::WaitUntilAwaiter turn = engine::WaitUntil([turns, ticket] { return turns->serving == ticket; }, _lifetime.Token());
    co_await turn;
}

engine::Task<> SceneManageDomain::InitialLoad(std::string sceneName)
{
    const std::shared_ptr<Turns> turns = _turns;
    const TurnEnd end([turns] { ++turns->serving; });
    co_await TakeTurn(turns, turns->next++);
    co_await LoadAdditive(std::move(sceneName));
}

engine::Task<> SceneManageDomain::LoadAdditive(std::string sceneName)
{
    _currentScene = sceneName;
    const engine::CancellationToken token = _lifetime.Token();
    engine::OperationAwaiter load = engine::WaitFor(Scenes().LoadSceneAsync(sceneName, engine::LoadSceneMode::Additive), token);
    co_await load;
    engine::SceneManager& scenes = Scenes();
    engine::Scene* loaded = NewestScene(scenes, sceneName);
    if (!loaded || !scenes.SetActiveScene(*loaded)) {
        throw std::runtime_error("SceneManageDomain: scene \"" + sceneName +
                                 "\" was loaded but is gone before it could be made active");
    }
}

engine::Task<> SceneManageDomain::Unload(std::string sceneName)
{
    engine::OperationAwaiter unload = engine::WaitFor(Scenes().UnloadSceneAsync(sceneName), _lifetime.Token());
    co_await unload;
}

engine::Task<> SceneManageDomain::InternalReloadScene()
{
    const std::shared_ptr<Turns> turns = _turns;
    const TurnEnd end([turns] { ++turns->serving; });
    co_await TakeTurn(turns, turns->next++);
    if (_currentScene.empty()) {
        // Nothing of this loader's is loaded (the active scene was loaded some other way, as the
        // boot sequence loads the game scene): reload the active scene the way the game scene's
        // own reload does, unless it is the root scene, which is never reloaded.
        engine::SceneManager& scenes = Scenes();
        engine::Scene* active = scenes.ActiveScene();
        if (!active || active->Name() == RootSceneName) {
            engine::Log::Info("SceneManageDomain: no content scene to reload");
            co_return;
        }
        const std::string name = active->Name();
        engine::Log::Info("SceneManageDomain: no content scene of the loader; reloading the active scene \"" + name + "\"");
        engine::OperationAwaiter reload = engine::WaitFor(scenes.LoadSceneAsync(name, engine::LoadSceneMode::Single), _lifetime.Token());
        co_await reload;
        co_return;
    }
    co_await Unload(_currentScene);
    co_await LoadAdditive(_currentScene);
}

engine::Task<> SceneManageDomain::InternalNextScene()
{
    const std::shared_ptr<Turns> turns = _turns;
    const TurnEnd end([turns] { ++turns->serving; });
    co_await TakeTurn(turns, turns->next++);
    if (!_currentScene.empty()) {
        co_await Unload(_currentScene);
    }
    _currentScene = _gameScenario ? _gameScenario->GetNextSceneName() : std::string();
    co_await LoadAdditive(_currentScene);
}

engine::Task<> SceneManageDomain::InternalLoadScene(std::string sceneName)
{
    const std::shared_ptr<Turns> turns = _turns;
    const TurnEnd end([turns] { ++turns->serving; });
    co_await TakeTurn(turns, turns->next++);
    if (!_currentScene.empty()) {
        co_await Unload(_currentScene);
    }
    _currentScene = sceneName;
    co_await LoadAdditive(_currentScene);
}

} // namespace GSM
