#pragma once

#include <map>
#include <memory>
#include <tuple>

#include <glm/vec3.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace game {

/// What the stages are drawn with, shared by every stage of one build of the game scene: stone
/// blocks with bevelled edges for the ground and the obstacles, striped panels for the NG areas.
class StageLook {
public:
    StageLook();

    /// A block's mesh for a box of `size` (its transform scales it to that size): the bevel keeps
    /// one width on blocks of every size and the stone grain one scale. Boxes of the same size
    /// share one mesh.
    const std::shared_ptr<engine::Mesh>& BlockMesh(const glm::vec3& size);
    /// The NG areas' panel: a plain box.
    const std::shared_ptr<engine::Mesh>& PanelMesh() const { return _cube; }

    const std::shared_ptr<engine::Material>& Ground() const { return _ground; }
    const std::shared_ptr<engine::Material>& Obstacle() const { return _obstacle; }
    const std::shared_ptr<engine::Material>& NgArea() const { return _ngArea; }

    /// Width of the blocks' bevel, world units.
    static constexpr float kBevel = 0.12f;

private:
    std::shared_ptr<engine::Mesh> _cube;
    std::shared_ptr<engine::Material> _ground;
    std::shared_ptr<engine::Material> _obstacle;
    std::shared_ptr<engine::Material> _ngArea;
    std::map<std::tuple<float, float, float>, std::shared_ptr<engine::Mesh>> _blocks;
};

/// A tiling stone grain around 1 (multiplies a block's colour): soft mottling with faint darker
/// flecks. The same pixels on every call.
std::shared_ptr<engine::Texture> StoneTexture();

/// Works out the stone grain now, on the calling thread, for a start that has a thread to spare
/// meanwhile (while the window opens); StoneTexture then takes it (or waits for it).
void PrepareStoneTexture();

} // namespace game
