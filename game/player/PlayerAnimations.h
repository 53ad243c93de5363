#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
class AnimationClip;
class AnimatorController;
} // namespace engine

namespace PEL::Presenter {

/// The character's clips and state machine, keyed for the bones CreatePlayer builds (paths below
/// the model object: "Hips", "Hips/Spine", "Hips/UpperLeg.L/LowerLeg.L/Foot.L", ...).
///
/// Parameters: bool "Idle", triggers "Jump" and "Fall". States and clips:
/// - "Wait" (default, clip "fall"): arms up, legs kicking, while hanging and falling;
/// - "Idle" (clip "idle"): standing, breathing;
/// - "JumpStart" (clip "jumpStart", 0.8 s, not looping): a quick crouch, take-off with the event
///   "OnJump" at 0.2 s, tuck with "OnStop" at 0.45 s (the pose freezes until the fall), legs
///   reaching down;
/// - "Fall" (clip "fall"): "OnPlay" at its start.
/// Transitions: Wait -> Idle and Fall -> Idle when "Idle" is true; Idle -> JumpStart on "Jump";
/// JumpStart -> Fall on "Fall".
struct PlayerAnimations {
    /// The bone paths every clip keys, parents first.
    static const std::vector<std::string>& BonePaths();
    static std::shared_ptr<engine::AnimationClip> Idle();
    static std::shared_ptr<engine::AnimationClip> Fall();
    static std::shared_ptr<engine::AnimationClip> JumpStart();
    /// The whole state machine (a fresh one each call).
    static std::shared_ptr<engine::AnimatorController> Controller();

    /// Times of the jump clip's events. The character stands in mid-air at the start point until
    /// the take-off, so the crouch before it is kept short: the jump follows the stage's start.
    static constexpr float kCrouchTime = 0.12f;
    static constexpr float kTakeOffTime = 0.2f;
    static constexpr float kFreezeTime = 0.45f;
    static constexpr float kJumpLength = 0.8f;
};

} // namespace PEL::Presenter
