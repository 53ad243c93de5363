#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/IGamePhasePresenter.h"
#include "game/core/PelorinGamePhase.h"
#include "game/drawing/StrokeRefusal.h"

namespace engine {
class GameObject;
class Label;
class Material;
class MeshRenderer;
class RectTransform;
class Scene;
class UiGroup;
} // namespace engine

namespace PEL::Presenter {

class CreateDrawMesh;
class StageManager;

/// What the player is told while a stage runs, on the canvas "Hud" under the result overlays:
/// - while drawing, the stage's number and name at the top ("STAGE 4 - Off Centre");
/// - while playing, the seconds left to survive as a bar that empties, with the seconds beside it;
/// - when the drawer refuses the pointer, a one-line hint at the spot that shakes and fades, and
///   the striped zone under the pointer flashes.
/// Nothing of it takes the pointer.
class HudPresenter final : public engine::Component {
public:
    /// The hint shown for a refusal.
    static const char* HintFor(StrokeRefusalReason reason);
    /// "STAGE 4 - Off Centre"; "STAGE 4" for a stage without a name.
    static std::string StageTitle(int stageNo, const std::string& stageName);

    void OnInject(engine::Container& container) override;
    /// Subscribes to the phases and to the drawer's refusals for the component's life.
    void OnCreate() override;
    /// The countdown of this frame, the hint's shake and fade, the zone's flash.
    void OnUpdate() override;
    /// Puts a flashing zone back as it was.
    void OnDestroy() override;
    void DumpState(nlohmann::json& out) const override;

    // Scene settings.
    engine::Handle<StageManager> _stageManager;
    engine::Handle<CreateDrawMesh> _createDrawMesh;
    engine::Handle<engine::UiGroup> _titleGroup;
    engine::Handle<engine::Label> _titleText;
    engine::Handle<engine::UiGroup> _countdownGroup;
    /// The bar's fill: its width is the share of the time left.
    engine::Handle<engine::RectTransform> _countdownFill;
    engine::Handle<engine::Label> _countdownText;
    engine::Handle<engine::UiGroup> _hintGroup;
    engine::Handle<engine::RectTransform> _hintBox;
    engine::Handle<engine::Label> _hintText;

private:
    void OnPhase(Definition::PelorinGamePhase phase);
    void OnRefused(const StrokeRefusal& refusal);
    void UpdateCountdown();
    void UpdateHint(float dt);
    void UpdateFlash(float dt);
    void EndFlash();

    std::shared_ptr<GPM::IGamePhasePresenter> _gamePhasePresenter;
    bool _isPlaying = false;
    /// Scaled game time when play began.
    double _playStart = 0.0;
    /// Seconds since the hint was shown (negative: no hint).
    float _hintAge = -1.0f;
    /// Where the hint stands before its shake (reference pixels of the canvas).
    glm::vec2 _hintHome{0.0f};
    /// The zone that flashes, its own material while it does, and seconds since it began.
    engine::Handle<engine::MeshRenderer> _flashRenderer;
    std::shared_ptr<engine::Material> _flashRestore;
    std::shared_ptr<engine::Material> _flashMaterial;
    float _flashAge = -1.0f;
};

/// Builds the canvas "Hud" (drawn under the overlays at `sortOrder`) with its title, countdown
/// bar and hint, and its HudPresenter on "Hud". Call it in the game scene's builder after the
/// scene container is made.
HudPresenter& BuildHud(engine::Scene& scene, StageManager& stageManager, CreateDrawMesh& drawer, int sortOrder = 5);

} // namespace PEL::Presenter
