#pragma once

namespace engine {
class SceneManager;
}

namespace PEL {

/// Name of the scene where a finished drawing is captured into a picture.
inline constexpr const char* kDrawingSnapshotSceneName = "DrawingSnapshot";

/// Registers "DrawingSnapshot": a drawer (round tube, no body), a render-texture camera far above
/// the stage with its capture component, the WeaponPresenter that moves the finished drawing in
/// front of it, and a UI image in the top-right corner that shows the picture.
void RegisterDrawingSnapshot(engine::SceneManager& scenes);

} // namespace PEL
