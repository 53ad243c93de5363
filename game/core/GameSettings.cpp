/*
 * Resets the static settings one by one, so a new field must be added here or it survives a reset.
 */
#include "game/core/GameSettings.h"

namespace Core {

void GameSettings::Reset()
{
    StageIndex = 0;
    UseFingerPoint = false;
    Jump = false;
    MagmaSpeed = 0.0f;
    SlowFall = false;
    JumpPower = 0.0f;
    HidePlayingUI = false;
    ShowUI = false;
    NormalStage = false;
    HaptickMask = false;
    StrongHunt = false;
    BuildingLevelMax = false;
}

} // namespace Core
