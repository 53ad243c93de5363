/*
 * Keeps the stage number in the engine's preference store, where a save is written out at once and
 * a read falls back to the default.
 */
#include "game/core/GameDataManager.h"

#include "engine/prefs/PreferenceStore.h"
#include "game/flow/EngineStore.h"

namespace PEL::Presenter {

void GameDataManager::SaveStageNo(std::int32_t stageNo)
{
    SDM::EngineStore().SetInt(kStageNoKey, stageNo);
    SDM::SaveEngineStore();
}

std::int32_t GameDataManager::GetStageNo() const
{
    return SDM::EngineStore().GetInt(kStageNoKey, SDM::StoredKeys::StageNoDefault);
}

} // namespace PEL::Presenter
