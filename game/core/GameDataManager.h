#pragma once

#include <cstdint>
#include <string_view>

#include "game/core/SingletonComponent.h"
#include "game/flow/StoredKeys.h"

namespace PEL::Presenter {

/// The stored stage number. It reads and writes "StageNo" in the engine's preference store as it
/// is, without the prefix of the stored-preferences wrapper, and saves at once, so a cleared stage
/// is never played again after a crash or a kill.
class GameDataManager final : public Core::SingletonComponent<GameDataManager> {
public:
    /// The key in the preference store (the game's table of stored keys).
    static constexpr std::string_view kStageNoKey = SDM::StoredKeys::StageNo;

    /// Stores `stageNo` under "StageNo" and flushes the store to disk (a failed save is logged by
    /// the store and the value stays pending for the next save).
    void SaveStageNo(std::int32_t stageNo);
    /// The stored number, or 1 when none is stored (a fresh install).
    std::int32_t GetStageNo() const;
};

} // namespace PEL::Presenter
