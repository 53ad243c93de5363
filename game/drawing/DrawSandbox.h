#pragma once

namespace engine {
class SceneManager;
}

namespace PEL {

/// Name of the drawing sandbox scene.
inline constexpr const char* kDrawSandboxSceneName = "DrawSandbox";

/// Registers "DrawSandbox": a camera framing the drawing plane, a light, a ground, an NG area and
/// a drawer, with buttons along the top that choose the line type and the radius, toggle the
/// colliders with the body and the reset flag, and start again. The buttons call the drawer's own
/// setters; the chosen settings survive the reload that every button ends with.
void RegisterDrawSandbox(engine::SceneManager& scenes);

} // namespace PEL
