#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace engine {
class Mesh;
class Material;
class Texture;
} // namespace engine

namespace PEL::Presenter {

/// Works out the lava's molten texture now, on the calling thread (about a million
/// instructions), for a start that has a thread to spare meanwhile; the lava then takes it (or
/// waits for it).
void PrepareLavaTextures();

/// The look of the lava: a glowing body whose top surface rolls in slow waves and whose molten
/// texture drifts, so that the hazard reads as alive even while it stands still. It only draws:
/// the lava's collider and rules are on its parent (MagmaPresenter).
///
/// The body spans `width` across and `depth` into the screen and hangs `height` below its object,
/// so the object's y is the height of the surface.
class LavaSurface final : public engine::Component {
public:
    float width = 16.0f;
    float height = 14.0f;
    float depth = 6.0f;
    /// Wave height of the surface and the speed the texture drifts at (units a second).
    float waveHeight = 0.12f;
    float flowSpeed = 0.08f;

    /// Builds the mesh, the molten texture and the glow above the surface.
    void OnCreate() override;
    /// Waves and drift of this frame (scaled time: they stop with the game).
    void OnUpdate() override;

private:
    void Shape(float time);

    std::shared_ptr<engine::Mesh> _mesh;
    std::shared_ptr<engine::Material> _glowMaterial;
    float _time = 0.0f;
};

} // namespace PEL::Presenter
