/*
 * Builds a scene for looking at the overlays without playing a stage. A backdrop canvas stands in
 * for the game picture, the overlays and the retry group go on a canvas of their own, and a third
 * canvas carries two buttons and a label. PhaseStepperPresenter ties those controls to the scene's
 * phase.
 */
#include "game/screens/OverlaysSandbox.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "game/core/PelorinInstaller.h"
#include "game/screens/GameOverlays.h"
#include "game/screens/PhaseStepperPresenter.h"

namespace PEL::Presenter {
namespace {

namespace UI = engine::UiFactory;

void BuildOverlaysSandbox(engine::Scene& scene)
{
    // Runs before anything else is built, since the presenter added below resolves its phase
    // interfaces from a container.
    Installer::PelorinInstaller::InstallOn(scene);

    // Something to look at behind the overlays: sky, and a band of lava at the bottom.
    engine::GameObject& backdrop = UI::Canvas(scene, "Backdrop", 0);
    UI::Panel(backdrop, "Sky", {0.5f, 0.5f}, {0.0f, 0.0f}, {1080.0f, 1920.0f}, {0.45f, 0.7f, 0.92f, 1.0f});
    UI::Panel(backdrop, "Lava", {0.5f, 0.0f}, {0.0f, 0.0f}, {1080.0f, 240.0f}, {0.95f, 0.35f, 0.1f, 1.0f});

    GameOverlays overlays = BuildGameOverlays(scene);
    BuildRetryButtonGroup(*overlays.canvas, Definition::PelorinGamePhase::GameClear, 1.0f);

    engine::GameObject& stepper = UI::Canvas(scene, "Stepper", 20);
    // Top left, clear of the reload button at the top right.
    engine::Button& previous = UI::TextButton(stepper, "PhasePrevious", {0.0f, 1.0f}, {40.0f, -50.0f},
                                              {160.0f, 120.0f}, "<", 64.0f, {0.1f, 0.1f, 0.1f, 0.6f});
    // 180 to the right of the first button: its width of 160 and a gap of 20.
    engine::Button& next = UI::TextButton(stepper, "PhaseNext", {0.0f, 1.0f}, {220.0f, -50.0f}, {160.0f, 120.0f},
                                          ">", 64.0f, {0.1f, 0.1f, 0.1f, 0.6f});
    engine::Label& label = UI::Text(stepper, "PhaseLabel", {0.0f, 1.0f}, {40.0f, -190.0f}, {1000.0f, 90.0f},
                                    "Phase:", 56.0f, {1.0f, 1.0f, 1.0f, 1.0f}, engine::HorizontalAlign::Left);
    auto& presenter = stepper.AddComponent<PhaseStepperPresenter>();
    // The handles are set after the component is added. OnCreate passes over an empty handle
    // without a message, so all three must be set before it runs.
    presenter._previousButton = engine::Handle<engine::Button>(previous);
    presenter._nextButton = engine::Handle<engine::Button>(next);
    presenter._phaseLabel = engine::Handle<engine::Label>(label);
}

} // namespace

void RegisterOverlaysSandbox(engine::SceneManager& scenes) { scenes.Register("Overlays", BuildOverlaysSandbox); }

} // namespace PEL::Presenter
