#pragma once

namespace SDM {

class IObservableStageProgress {
public:
    virtual ~IObservableStageProgress() = default;
    /// The stored stage-progress counter, 0 when absent.
    virtual int GetProgress() = 0;
};

} // namespace SDM
