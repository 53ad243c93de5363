#pragma once

namespace PEL::Presenter {

/// What the stage loop offers to anything that steps stages by hand (the debug buttons): the next
/// or the previous stage, each stored and followed by a reload of the active scene. The game
/// scene's `StageManager` answers to it; callers find it by this type among the loaded scenes'
/// components, so a sandbox can put a stand-in in its place.
class IStageStepper {
public:
    virtual ~IStageStepper() = default;
    /// The next stage (after the last one, the first) and a reload.
    virtual void NextStage() = 0;
    /// The previous stage (never below the first) and a reload.
    virtual void PreStage() = 0;
};

} // namespace PEL::Presenter
