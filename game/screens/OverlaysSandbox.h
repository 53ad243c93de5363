#pragma once

namespace engine {
class SceneManager;
}

namespace PEL::Presenter {

/// Registers "Overlays": a sandbox with the game scene's overlays and the retry button group
/// (shown 1 s after GameClear) over a plain backdrop, and buttons that step the phase
/// ("Stepper/PhasePrevious", "Stepper/PhaseNext"), so each overlay can be looked at and used.
void RegisterOverlaysSandbox(engine::SceneManager& scenes);

} // namespace PEL::Presenter
