#pragma once

namespace SDM {

class IStageProgressController {
public:
    virtual ~IStageProgressController() = default;
    /// Counter + 1, then save.
    virtual void IncrementStageProgress() = 0;
    /// Deletes the counter (no save forced).
    virtual void ResetStageProgress() = 0;
    /// Sets the counter, then save.
    virtual void OverwriteStageProgressForDebug(int stageProgress) = 0;
};

} // namespace SDM
