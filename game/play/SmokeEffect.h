#pragma once

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace PEL::Presenter {

/// The smoke the lava sends up where the character's leg enters it: a short puff of grey balls
/// that rise, swell and fade, then remove their object. Each call makes a new effect in `scene`.
engine::GameObject& CreateSmokeEffect(engine::Scene& scene);

} // namespace PEL::Presenter
