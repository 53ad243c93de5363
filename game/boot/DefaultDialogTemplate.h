#pragma once

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace QV::QVL {

/// The game's consent dialog, built at the root of `scene`: a dimmed screen, a white window with
/// the message, the developer's links and two buttons of the same size and look, "Disagree" on
/// the left and "Agree" on the right. The root "ConsentDialog" carries the DefaultDialog; the
/// links label "ConsentDialog/Window/DeveloperLinks" carries the DialogLink.
engine::GameObject& BuildDefaultDialog(engine::Scene& scene);

} // namespace QV::QVL
