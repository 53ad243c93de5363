/*
 * Drives the lava through a stage: the change to the playing phase starts a tween up to the
 * stage's height, and a tagged collider entering the trigger ends the game. Injection supplies the
 * phase objects that the creation hook subscribes to, so it has to run first. The rise and the
 * trigger do not call each other; both depend on the phase, and the state dump reports what each
 * has done.
 */
#include "game/play/MagmaPresenter.h"

#include <glm/common.hpp>
#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "game/core/GameSettings.h"
#include "game/core/PelorinGamePhase.h"
#include "game/core/StageManager.h"
#include "game/player/PlayerPresenter.h"
#include "game/sound/SoundCues.h"

namespace PEL::Presenter {

using Definition::PelorinGamePhase;

void MagmaPresenter::OnInject(engine::Container& container)
{
    _gamePhasePresenter = container.Resolve<GPM::IGamePhasePresenter>();
    _gamePhaseController = container.Resolve<GPM::IGamePhaseController>();
}

void MagmaPresenter::OnCreate()
{
    // Exactly 0 stands for unset. The default is written back to the shared setting, so the rise
    // and the state dump both read 3 afterwards. Despite its name the value is a duration: a
    // larger one makes a slower rise.
    if (Core::GameSettings::MagmaSpeed == 0.0f) {
        Core::GameSettings::MagmaSpeed = kDefaultMagmaSpeed;
    }
    if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
        _stageManager = engine::Handle<StageManager>(scenes->FindFirst<StageManager>());
    }
    // Without the phase holder nothing is subscribed, so the lava never rises. Smoke still works,
    // because the trigger handler tests both phase pointers itself.
    if (!_gamePhasePresenter) {
        engine::Log::Error("MagmaPresenter on \"" + gameObject().Path() +
                           "\" has no phase holder: it was not injected by a scene container");
        return;
    }
    _gamePhasePresenter->ObservablePhase<PelorinGamePhase>()
        .Where([](const PelorinGamePhase& phase) { return phase == PelorinGamePhase::Playing; })
        .Subscribe([this](const PelorinGamePhase&) { Playing(); })
        .AddTo(*this);
}

bool MagmaPresenter::IsJump() const
{
    if (PlayerPresenter* player = _playerPresenter.Get()) {
        return player->IsJump();
    }
    // A scene without a character plays in the run's mode.
    return Core::GameSettings::Jump;
}

// The stage is looked up when play begins, not kept from creation, so the height is that of the
// stage current at that moment.
void MagmaPresenter::Playing()
{
    const bool jump = IsJump();
    StageManager* manager = _stageManager.Get();
    StagePresenter* stage = manager ? manager->GetCurrentStage() : nullptr;
    if (!stage) {
        // Without a stage there is no height to rise to: the lava stays where it is.
        engine::Log::Warning("MagmaPresenter: there is no current stage; the lava does not rise");
        return;
    }
    // A negative or non-finite duration is taken as 0 by the tween: the lava is there at once.
    engine::TweenHandle rise = engine::Tween::PositionY(transform(), stage->HeightMagma(), Core::GameSettings::MagmaSpeed);
    if (jump) {
        rise.SetDelay(kJumpRiseDelay);
    }
    // Set as soon as the tween is made, so it already reads true while the jump delay is running.
    _isRising = true;
}

void MagmaPresenter::OnTriggerEnter(engine::Collider& other)
{
    engine::GameObject& otherObject = other.gameObject();
    if (!otherObject.CompareTag("Player")) {
        return;
    }
    // Smoke does not depend on the phase; other tagged colliders, such as the head, make none.
    if (otherObject.Name() == "leg" && _objSmokeEffect) {
        engine::SceneManager& scenes = gameObject().GetScene().Manager();
        engine::Scene& scene = scenes.ActiveScene() ? *scenes.ActiveScene() : gameObject().GetScene();
        engine::GameObject& smoke = _objSmokeEffect(scene);
        // Where the leg meets the lava: the point of its bounds nearest to the lava's position.
        const engine::ColliderBounds bounds = other.Bounds();
        // The clamp works axis by axis: lava at (0, -2, 0) and bounds from (1, -1.9, -0.2) to
        // (1.4, -1.3, 0.2) give (1, -1.9, 0).
        smoke.transform().SetPosition(glm::clamp(transform().Position(), bounds.min, bounds.max));
        ++_smokeCount;
    }
    // Once the phase reads GameOver, further colliders of the character neither repeat the sound
    // nor set the phase again.
    if (_gamePhasePresenter && _gamePhaseController &&
        _gamePhasePresenter->Phase<PelorinGamePhase>() == PelorinGamePhase::Playing) {
        Sound::FellIntoLava();
        _gamePhaseController->SetPhase(PelorinGamePhase::GameOver);
    }
}

void MagmaPresenter::DumpState(nlohmann::json& out) const
{
    out["magmaSpeed"] = Core::GameSettings::MagmaSpeed;
    out["isRising"] = _isRising;
    out["smokeCount"] = _smokeCount;
}

} // namespace PEL::Presenter
