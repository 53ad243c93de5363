#include "game/flow/StageProgressDomain.h"

#include <limits>

namespace SDM {

int StageProgressDomain::GetProgress() { return _playerPrefs->GetInt(StageProgressSaveDataKey, StoredKeys::StageProgressDefault); }

void StageProgressDomain::IncrementStageProgress()
{
    const int progress = GetProgress();
    // The counter has no upper bound in play; at the int limit it stays there rather than wrap
    // to a negative stage progress.
    const int next = progress == std::numeric_limits<int>::max() ? progress : progress + 1;
    _playerPrefs->SetInt(StageProgressSaveDataKey, next);
    _playerPrefs->Save();
}

void StageProgressDomain::ResetStageProgress() { _playerPrefs->DeleteKey(StageProgressSaveDataKey); }

void StageProgressDomain::OverwriteStageProgressForDebug(int stageProgress)
{
    _playerPrefs->SetInt(StageProgressSaveDataKey, stageProgress);
    _playerPrefs->Save();
}

} // namespace SDM
