#pragma once

#include "game/core/PelorinGamePhase.h"

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace PEL::Presenter {

class ClearPresenter;
class FailedPresenter;
class ReloadPresenter;
class RetryButtonPresenter;
class TapToStartPresenter;

/// The overlays of a game scene, as BuildGameOverlays made them.
struct GameOverlays {
    engine::GameObject* canvas = nullptr;
    TapToStartPresenter* tapToStart = nullptr;
    ClearPresenter* clear = nullptr;
    FailedPresenter* failed = nullptr;
    ReloadPresenter* reload = nullptr;
};

/// Builds the phase-driven overlays of a game scene on a canvas "Overlays" (drawn above the
/// scene's other canvases at `sortOrder`), each wired to its fader, image and button:
/// - "Overlays/TapToStart": shown at start and passing the pointer through to the drawing; its
///   text "TapToStartImage" blinks; hidden when play begins.
/// - "Overlays/Clear": hidden at start; shown on ShowResult with "ClearImage" popping in; its
///   button "Overlays/Clear/NextButton" goes to the next stage.
/// - "Overlays/Failed": the same on ShowResultGameOver; "Overlays/Failed/RetryButton" retries.
/// - "Overlays/ReloadButton": always shown; reloads the scene.
/// Call it inside the scene's builder, after the scene container is made (PelorinInstaller): the
/// presenters get the scene's phase holder injected.
GameOverlays BuildGameOverlays(engine::Scene& scene, int sortOrder = 10);

/// Builds the retry button group under `canvas` ("RetryGroup", its button "RetryGroup/RetryButton")
/// with its own phase trigger ("RetryGroupTrigger") that shows it `enterDelay` seconds after the
/// phase becomes `showOn`. The button asks the screen commands for a retry.
RetryButtonPresenter& BuildRetryButtonGroup(engine::GameObject& canvas, Definition::PelorinGamePhase showOn,
                                            float enterDelay);

} // namespace PEL::Presenter
