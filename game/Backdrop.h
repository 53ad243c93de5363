#pragma once

namespace engine {
class Scene;
}

namespace game {

/// The scene behind the stage, far to near: a sky that glows warm towards the lava below, then two
/// ridges of rock, the farther one hazier. Nothing in it collides; it is only looked at.
void BuildBackdrop(engine::Scene& scene, float centreY);

} // namespace game
