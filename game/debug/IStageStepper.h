#pragma once

namespace Hacking {

/// What the debug buttons need of the scene's stage loop: step to the next or the previous stage
/// (each stores the stage number and reloads the active scene). The game scene's `StageManager`
/// answers to it; the debug controls find it by this type among the loaded scenes' components.
class IStageStepper {
public:
    virtual ~IStageStepper() = default;
    /// The next stage (after the last one, the first) and a reload.
    virtual void NextStage() = 0;
    /// The previous stage (never below the first) and a reload.
    virtual void PreStage() = 0;
};

} // namespace Hacking
