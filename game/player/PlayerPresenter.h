#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "game/core/IGamePhaseController.h"
#include "game/core/IGamePhasePresenter.h"

namespace engine {
class Animator;
class Collider;
class Grounder;
class Rigidbody;
} // namespace engine

namespace PEL::Presenter {

/// The character's controller, on its root object (with the rigid body and the capsule collider).
///
/// Two modes, chosen from `Core::GameSettings::Jump` when it is created:
/// - normal: it hangs still at world height 13.2 above the start point and drops once play begins
///   (the stroke is finished);
/// - jump: one frame after its first frame it sets `Playing` itself and plays the jump animation;
///   it stays held at the start point until the animation's take-off event lets its body go with
///   the upward impulse, and falls back onto what is drawn.
/// It lands when its ground ray (1.0 down from `_transTarget`) meets an object tagged "Line"
/// while falling; then "Idle" is set and the grounder fades in over 1/3 s. On `GameOver` its
/// colliders go off, its capsule and body are removed and the puppet takes over.
class PlayerPresenter final : public engine::Component {
public:
    /// Where a stage starts the character (the game scene gives the current stage's start
    /// point); none, or an empty answer, keeps the position the character was built at.
    using StartPositionSource = std::function<std::optional<glm::vec3>()>;

    /// Jump mode (read from GameSettings.Jump at creation).
    bool IsJump() const { return _isJump; }
    bool IsStarted() const { return _start; }
    bool IsPlaying() const { return _play; }
    bool IsJumping() const { return _jump; }
    bool IsFalling() const { return _fall; }
    /// The root's current rigid body, or nullptr while it has none.
    engine::Rigidbody* Body() const;

    /// Releases the character (on entering `Playing`); in jump mode starts the jump animation and
    /// keeps the body held until the take-off (at once when there is no animator).
    void Play();
    /// Lets the body go with the jump impulse; called by the take-off event of the jump animation.
    void OnJump();
    /// Sets the phase to `GameOver`, whatever the phase is (the head was hit).
    void Die();
    /// Turns the character into its puppet (on entering `GameOver`).
    void GameOver();
    /// Frame-loop routine on this component: waits `delayFrameCount` frames, then calls `action`
    /// once (0 calls it at once).
    void DelayMethod(int delayFrameCount, std::function<void()> action);

    void OnInject(engine::Container& container) override;
    /// Finds the body (made kinematic), reads the mode, makes a zero JumpPower 30 and subscribes
    /// to `Playing` and `GameOver`.
    void OnCreate() override;
    /// Places the character at the start point and, in jump mode, starts play one frame later.
    void OnFirstFrame() override;
    /// Fades the grounder in after the landing.
    void OnUpdate() override;
    /// Fall detection and the ground ray, while play goes on.
    void OnPhysicsStep() override;
    void DumpState(nlohmann::json& out) const override;

    // Set by the scene.
    engine::Handle<engine::Grounder> _grounder;
    engine::Handle<engine::GameObject> _objPuppet;
    engine::Handle<engine::Animator> _animator;
    std::vector<engine::Handle<engine::Collider>> _listCollider;
    engine::Handle<engine::GameObject> _transTarget;
    bool _isJump = false;
    StartPositionSource _startPosition;

    /// World height the character hangs at in normal mode before it is released.
    static constexpr float kHangHeight = 13.2f;
    /// Length of the ground ray.
    static constexpr float kGroundRayLength = 1.0f;
    /// The jump impulse when GameSettings.JumpPower is 0.
    static constexpr float kDefaultJumpPower = 30.0f;
    /// Frames between the jump impulse and the character counting as airborne.
    static constexpr int kAirborneDelayFrames = 10;

private:
    engine::Routine Delay(int frames, std::function<void()> action);
    void SetGravity(const glm::vec3& gravity) const;

    std::shared_ptr<GPM::IGamePhasePresenter> _gamePhasePresenter;
    std::shared_ptr<GPM::IGamePhaseController> _gamePhaseController;
    bool _start = false;
    bool _play = false;
    engine::Handle<engine::Rigidbody> _rigidbody;
    bool _jump = false;
    bool _fall = false;
};

} // namespace PEL::Presenter
