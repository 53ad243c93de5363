#pragma once

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace Hacking {

namespace Presenter {
class DebugWindowPresenter;
}

/// Whether this build carries the debug controls (the CMake option PELORIN_DEBUG_CONTROLS).
bool DebugControlsBuilt();

/// Whether the game scene shows the debug controls (the game's --debug; off by default, so a
/// player never meets them). Scenes made for them (DebugWindowSandbox) add them all the same.
bool DebugControlsShown();
void ShowDebugControls(bool shown);

/// Adds the debug controls to a game scene: a canvas "DebugCanvas" above the game's UI with a
/// small, faint "DBG" button in the top-left corner that shows or hides the buttons "Debug" (opens
/// a debug window and pauses the game), "Next" and "Prev" (step stages through the scene's stage
/// loop), the parent the windows open under, and the DebugWindowPresenter over all of it.
/// `fingerPointer` is the scene's finger-pointer object (may be null), shown or hidden by the
/// presenter according to Core::GameSettings::UseFingerPoint.
///
/// Call it from the scene's builder. In a build without the debug controls it adds nothing and
/// returns null.
///
/// Paths: DebugCanvas/DebugControls/DebugToggle, DebugCanvas/DebugControls/DebugButtons/OpenWindow,
/// .../DebugButtons/NextStage, .../DebugButtons/PreStage, DebugCanvas/DebugControls/DebugWindowParent.
Presenter::DebugWindowPresenter* AddDebugControls(engine::Scene& scene, engine::GameObject* fingerPointer);

} // namespace Hacking
