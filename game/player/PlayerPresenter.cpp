#include "game/player/PlayerPresenter.h"

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/Grounder.h"
#include "engine/di/Container.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameSettings.h"
#include "game/core/PelorinGamePhase.h"

namespace PEL::Presenter {

using PEL::Definition::PelorinGamePhase;
namespace Constraints = engine::RigidbodyConstraints;

namespace {

/// Jump mode while play begins: the body only goes up and down.
constexpr int kVerticalOnly = Constraints::FreezeRotation | Constraints::FreezePositionX | Constraints::FreezePositionZ;
/// Jump mode once airborne: it moves in the drawing plane.
constexpr int kPlaneMotion = Constraints::FreezeRotation | Constraints::FreezePositionZ;
/// A body added again after the stage was lost.
constexpr int kFallbackBody = Constraints::FreezeRotationY | Constraints::FreezeRotationZ | Constraints::FreezePositionZ;
/// Gravity of the stage, and the lowered one of a slow fall.
constexpr glm::vec3 kStageGravity{0.0f, -30.0f, 0.0f};
constexpr glm::vec3 kSlowGravity{0.0f, -3.0f, 0.0f};

} // namespace

void PlayerPresenter::OnInject(engine::Container& container)
{
    _gamePhasePresenter = container.Resolve<GPM::IGamePhasePresenter>();
    _gamePhaseController = container.Resolve<GPM::IGamePhaseController>();
}

engine::Rigidbody* PlayerPresenter::Body() const
{
    engine::Rigidbody* body = _rigidbody.Get();
    return body && !body->IsDestroyRequested() ? body : nullptr;
}

void PlayerPresenter::SetGravity(const glm::vec3& gravity) const
{
    if (engine::PhysicsWorld* world = engine::PhysicsWorld::Current()) {
        world->SetGravity(gravity);
    }
}

void PlayerPresenter::OnCreate()
{
    // The stage manager's part (the start point) comes through _startPosition, set by the scene.
    _rigidbody = engine::Handle<engine::Rigidbody>(gameObject().GetComponent<engine::Rigidbody>());
    if (engine::Rigidbody* body = Body()) {
        body->SetKinematic(true);
    }
    _isJump = Core::GameSettings::Jump;
    if (Core::GameSettings::JumpPower == 0.0f) {
        Core::GameSettings::JumpPower = kDefaultJumpPower;
    }
    if (!_gamePhasePresenter) {
        engine::Log::Error("PlayerPresenter: no game phase in the scene container; the character does not react to phases");
        return;
    }
    _gamePhasePresenter->ObservablePhase<PelorinGamePhase>()
        .Where([](const PelorinGamePhase& phase) { return phase == PelorinGamePhase::Playing; })
        .Subscribe([this] { Play(); })
        .AddTo(*this);
    _gamePhasePresenter->ObservablePhase<PelorinGamePhase>()
        .Where([](const PelorinGamePhase& phase) { return phase == PelorinGamePhase::GameOver; })
        .Subscribe([this] { GameOver(); })
        .AddTo(*this);
}

void PlayerPresenter::OnFirstFrame()
{
    engine::Transform& t = transform();
    if (_startPosition) {
        if (const std::optional<glm::vec3> start = _startPosition()) {
            t.SetPosition(*start);
        }
    }
    if (_isJump) {
        if (engine::Animator* animator = _animator.Get()) {
            animator->SetBool("Idle", true);
        }
        DelayMethod(1, [this] {
            if (_gamePhaseController) {
                _gamePhaseController->SetPhase(PelorinGamePhase::Playing);
            }
        });
    } else {
        const glm::vec3 at = t.Position();
        t.SetPosition({at.x, kHangHeight, at.z});
        _fall = true;
    }
}

void PlayerPresenter::Play()
{
    _play = true;
    engine::Rigidbody* body = Body();
    if (!_isJump) {
        if (body) {
            body->SetKinematic(false);
        }
        return;
    }
    // Jump mode: the body stays held at the start point through the crouch and is let go at the
    // take-off, so the jump goes up from the start point instead of from wherever the character
    // would have fallen to by then.
    if (body) {
        body->SetConstraints(kVerticalOnly);
    }
    if (engine::Animator* animator = _animator.Get()) {
        animator->SetBool("Idle", false);
        animator->SetTrigger("Jump");
    } else {
        // No animation to wait for: take off at once rather than hang forever.
        OnJump();
    }
}

void PlayerPresenter::OnJump()
{
    transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    if (engine::Rigidbody* body = Body()) {
        body->SetKinematic(false);
        body->AddForce({0.0f, Core::GameSettings::JumpPower, 0.0f}, engine::ForceMode::Impulse);
    }
    DelayMethod(kAirborneDelayFrames, [this] {
        _jump = true;
        if (_isJump) {
            if (engine::Rigidbody* body = Body()) {
                body->SetConstraints(kPlaneMotion);
            }
        }
    });
}

void PlayerPresenter::Die()
{
    if (_gamePhaseController) {
        _gamePhaseController->SetPhase(PelorinGamePhase::GameOver);
    }
}

void PlayerPresenter::GameOver()
{
    // 1. The character's colliders go off.
    for (const auto& collider : _listCollider) {
        if (engine::Collider* c = collider.Get()) {
            c->gameObject().SetActive(false);
        }
    }
    // 2. The capsule and the body leave the world now, and go at the end of the frame.
    if (auto* capsule = gameObject().GetComponent<engine::CapsuleCollider>()) {
        capsule->SetEnabled(false);
        engine::Destroy(*capsule);
    }
    if (engine::Rigidbody* body = Body()) {
        body->SetEnabled(false);
        engine::Destroy(*body);
    }
    // 3. The puppet takes the pose and falls.
    if (engine::GameObject* puppet = _objPuppet.Get()) {
        puppet->SetActive(true);
    }
}

void PlayerPresenter::DelayMethod(int delayFrameCount, std::function<void()> action)
{
    if (!action) {
        return;
    }
    if (delayFrameCount <= 0) {
        action();
        return;
    }
    StartRoutine(Delay(delayFrameCount, std::move(action)));
}

engine::Routine PlayerPresenter::Delay(int frames, std::function<void()> action)
{
    co_await engine::WaitFrames{frames};
    action();
}

void PlayerPresenter::OnUpdate()
{
    engine::Grounder* grounder = _grounder.Get();
    if (!_start || !grounder || grounder->Weight() == 1.0f) {
        return;
    }
    const engine::Engine* engine = engine::Engine::TryCurrent();
    const float dt = engine ? static_cast<float>(engine->GetClock().deltaTime) : 0.0f;
    // From 0 the feet are fully grounded a third of a second after the landing.
    grounder->SetWeight(std::min(1.0f, grounder->Weight() + dt * 3.0f));
}

void PlayerPresenter::OnPhysicsStep()
{
    if (!_play) {
        return;
    }
    engine::Animator* animator = _animator.Get();
    // 1. Fall detection: past the top of the jump while the jump clip still plays.
    if (engine::Rigidbody* body = Body(); body && _jump && body->Velocity().y < 0.0f && animator &&
                                          animator->CurrentClipName(0) == "jumpStart" && !_fall) {
        _fall = true;
        animator->SetSpeed(1.0f);
        animator->SetTrigger("Fall");
        if (Core::GameSettings::SlowFall) {
            SetGravity(kSlowGravity);
        }
    }
    // 2. The ground ray.
    engine::PhysicsWorld* world = engine::PhysicsWorld::Current();
    engine::GameObject* target = _transTarget.Get();
    if (!world || !target) {
        return;
    }
    const std::optional<engine::RaycastHit> hit =
        world->Raycast(target->transform().Position(), {0.0f, -1.0f, 0.0f}, kGroundRayLength, engine::kAllLayers);
    if (hit) {
        if (hit->collider && hit->collider->gameObject().CompareTag("Line") && _fall && !_start) {
            _start = true;
            _jump = false;
            if (Core::GameSettings::SlowFall) {
                SetGravity(kStageGravity);
            }
            if (animator) {
                animator->SetBool("Idle", true);
            }
        }
    } else if (!Body() && !gameObject().GetComponent<engine::Rigidbody>()) {
        auto& body = gameObject().AddComponent<engine::Rigidbody>();
        body.SetConstraints(kFallbackBody);
        _rigidbody = engine::Handle<engine::Rigidbody>(body);
    }
}

void PlayerPresenter::DumpState(nlohmann::json& out) const
{
    out["isJump"] = _isJump;
    out["start"] = _start;
    out["play"] = _play;
    out["jump"] = _jump;
    out["fall"] = _fall;
    out["hasBody"] = Body() != nullptr;
}

} // namespace PEL::Presenter
