#pragma once

#include <functional>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/IGamePhaseController.h"
#include "game/core/IGamePhasePresenter.h"

namespace engine {
class Collider;
class GameObject;
class Scene;
} // namespace engine

namespace PEL::Presenter {

class PlayerPresenter;
class StageManager;

/// The lava of the game scene, on an object with a trigger collider. When play begins it rises
/// to the current stage's height; a collider tagged "Player" entering it while the stage is being
/// played loses the stage, and the character's "leg" collider sends up smoke wherever it enters.
class MagmaPresenter final : public engine::Component {
public:
    /// Makes one smoke effect in a scene (the effect removes itself once it has played).
    using EffectTemplate = std::function<engine::GameObject&(engine::Scene&)>;

    /// Seconds the rise waits in jump mode: the character is in the air by then.
    static constexpr double kJumpRiseDelay = 1.0;
    /// Duration of the rise when none is set.
    static constexpr float kDefaultMagmaSpeed = 3.0f;

    void OnInject(engine::Container& container) override;
    /// The default rise time, the stage loop, then the subscription to `Playing`.
    void OnCreate() override;
    /// Smoke for a "leg", then the loss of the stage for any "Player" collider while playing.
    void OnTriggerEnter(engine::Collider& other) override;
    void DumpState(nlohmann::json& out) const override;

    // Scene settings.
    engine::Handle<PlayerPresenter> _playerPresenter;
    EffectTemplate _objSmokeEffect;

private:
    /// Starts the rise to the current stage's lava height.
    void Playing();
    /// The character's jump mode; the run's setting when the scene has no character.
    bool IsJump() const;

    std::shared_ptr<GPM::IGamePhasePresenter> _gamePhasePresenter;
    std::shared_ptr<GPM::IGamePhaseController> _gamePhaseController;
    engine::Handle<StageManager> _stageManager;
    int _smokeCount = 0;
    bool _isRising = false;
};

} // namespace PEL::Presenter
