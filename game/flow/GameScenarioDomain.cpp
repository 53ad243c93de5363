/*
 * Picks the next content scene by the parity of a counter and records ended scenes as bits of one
 * stored integer. GetNextSceneName reads the counter through the injected prefs but clears the
 * bits directly in the engine store, where EndScenario later sets them. Neither method changes the
 * counter or calls Save.
 */
#include "game/flow/GameScenarioDomain.h"

#include <algorithm>
#include <cstdint>

#include "engine/platform/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/flow/EngineStore.h"

namespace GSM {

GameScenarioDomain::GameScenarioDomain(std::shared_ptr<GameSceneHolder> gameSceneHolder,
                                       std::shared_ptr<SDM::IPlayerPrefs> playerPrefs)
    : _scenes(gameSceneHolder ? gameSceneHolder->SceneNames() : nullptr), _playerPrefs(std::move(playerPrefs))
{
    // An empty list stands in for a missing one, so the other methods can dereference _scenes
    // without a check.
    if (!_scenes) {
        _scenes = std::make_shared<std::vector<std::string>>();
    }
    _sceneCount = static_cast<int>(_scenes->size());
}

std::string GameScenarioDomain::GetNextSceneName()
{
    if (_fixedScenario) {
        return _fixedScenarioName;
    }
    const int progress = _playerPrefs ? _playerPrefs->GetInt(StageProgressSaveDataKey, SDM::StoredKeys::StageProgressDefault) : 0;
    // Done before the empty-list check, so the bits are cleared even when no name can be given.
    SDM::EngineStore().SetInt(PlayProgressSaveDataKey, 0);
    if (_scenes->empty()) {
        engine::Log::Error("GameScenarioDomain: the scenario has no scene names; no next scene");
        return {};
    }
    // The parity of the counter picks one of the first two names; a negative counter keeps the
    // same alternation, and a one-name list has only that name to give.
    int parity = progress % 2;
    // The remainder takes the sign of the dividend: -3 % 2 is -1, which becomes 1 and picks the
    // second name.
    if (parity < 0) {
        parity += 2;
    }
    // With one name the limit is 0, so parity 1 also gives index 0. The empty list has returned
    // above, so size() - 1 cannot wrap.
    const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(parity), _scenes->size() - 1);
    return (*_scenes)[index];
}

void GameScenarioDomain::EndScenario(const std::string& sceneName)
{
    engine::PreferenceStore& store = SDM::EngineStore();
    const std::int32_t bits = store.GetInt(PlayProgressSaveDataKey, SDM::StoredKeys::GameScenePlayProgressDefault);
    // The list is shared with the holder and _sceneCount is a copy of its earlier size; the second
    // test keeps the index in range if the list has shrunk.
    for (int i = 0; i < _sceneCount && i < static_cast<int>(_scenes->size()); ++i) {
        if ((*_scenes)[static_cast<std::size_t>(i)] == sceneName) {
            if (i < 32) {
                // Shifted as unsigned so that position 31 can use the top bit. With stored bits 1
                // and i = 2 the result is 5.
                const std::uint32_t marked = static_cast<std::uint32_t>(bits) | (1u << i);
                store.SetInt(PlayProgressSaveDataKey, static_cast<std::int32_t>(marked));
            }
            return;
        }
    }
}

void GameScenarioDomain::SetScenes(std::vector<std::string> scenes)
{
    // A new list is made, so the one shared with the holder keeps its names.
    _scenes = std::make_shared<std::vector<std::string>>(std::move(scenes));
    _sceneCount = static_cast<int>(_scenes->size());
}

void GameScenarioDomain::FixScenario(std::string scenarioName)
{
    _fixedScenario = true;
    _fixedScenarioName = std::move(scenarioName);
}

} // namespace GSM
