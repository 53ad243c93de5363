#pragma once

#include <memory>

#include "engine/di/Inject.h"
#include "engine/di/Interfaces.h"
#include "game/flow/IObservableStageProgress.h"
#include "game/flow/IPlayerPrefs.h"
#include "game/flow/IStageProgressController.h"
#include "game/flow/StoredKeys.h"

namespace SDM {

/// The stage-progress counter, kept only in the store (every operation reads or writes it).
class StageProgressDomain final : public IObservableStageProgress, public IStageProgressController {
public:
    using Interfaces = engine::Interfaces<IObservableStageProgress, IStageProgressController>;
    using Inject = engine::Inject<IPlayerPrefs>;

    /// The counter's key, given to IPlayerPrefs (so stored with the game's prefix).
    static constexpr const char* StageProgressSaveDataKey = StoredKeys::StageProgress.data();

    explicit StageProgressDomain(std::shared_ptr<IPlayerPrefs> playerPrefs) : _playerPrefs(std::move(playerPrefs)) {}

    int GetProgress() override;
    void IncrementStageProgress() override;
    void ResetStageProgress() override;
    void OverwriteStageProgressForDebug(int stageProgress) override;

private:
    std::shared_ptr<IPlayerPrefs> _playerPrefs;
};

} // namespace SDM
