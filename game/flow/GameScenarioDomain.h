#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/di/Inject.h"
#include "engine/di/Interfaces.h"
#include "game/flow/GameSceneHolder.h"
#include "game/flow/IGameScenario.h"
#include "game/flow/IPlayerPrefs.h"
#include "game/flow/StoredKeys.h"

namespace GSM {

/// The scenario: alternates between the first two scene names by the parity of the stored
/// stage-progress counter (or answers a fixed name), and keeps a stored bit set of the scenes of
/// its list that have ended.
class GameScenarioDomain final : public IGameScenario {
public:
    using Interfaces = engine::Interfaces<IGameScenario>;
    using Inject = engine::Inject<GameSceneHolder, SDM::IPlayerPrefs>;

    /// Direct key of the bit set of ended scenes (bit i: scene i of the list).
    static constexpr const char* PlayProgressSaveDataKey = SDM::StoredKeys::GameScenePlayProgress.data();
    /// Prefixed key of the stage-progress counter (the same counter StageProgressDomain keeps).
    static constexpr const char* StageProgressSaveDataKey = SDM::StoredKeys::StageProgress.data();

    /// Takes the holder's name list itself (not a copy).
    GameScenarioDomain(std::shared_ptr<GameSceneHolder> gameSceneHolder, std::shared_ptr<SDM::IPlayerPrefs> playerPrefs);

    const std::vector<std::string>& SceneNames() const { return *_scenes; }

    /// The fixed name if one is set; otherwise writes 0 to the bit set and answers name
    /// [counter % 2]. A negative counter alternates the same way (-1 answers the second name); a
    /// list of one name always answers it; an empty list answers "" with an error line.
    std::string GetNextSceneName() override;
    /// Sets the bit of the first list position that holds `sceneName` (exact match); a name not
    /// in the list writes nothing. Positions from 32 on have no bit and write nothing.
    void EndScenario(const std::string& sceneName) override;

    void SetScenes(std::vector<std::string> scenes);
    /// From now on GetNextSceneName answers `scenarioName`.
    void FixScenario(std::string scenarioName);
    /// Back to the list (the fixed name is kept but not used).
    void UnFixScenario() { _fixedScenario = false; }

private:
    int _sceneCount = 0;
    std::shared_ptr<std::vector<std::string>> _scenes;
    bool _fixedScenario = false;
    std::string _fixedScenarioName;
    std::shared_ptr<SDM::IPlayerPrefs> _playerPrefs;
};

} // namespace GSM
