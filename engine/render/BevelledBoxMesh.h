#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/render/Mesh.h"

namespace engine {

/// A unit box centred on the origin (as the primitive cube) whose twelve edges are cut at 45
/// degrees, meant to be scaled by its transform to `size`: the cut is `bevel` wide in that scaled
/// space on every edge, whatever the box's proportions (capped at a third of the shortest side).
/// Every face, cut and corner has vertices of its own (flat shading, so the cuts catch the light).
/// Uvs are the scaled positions times `uvScale`, projected along each face's main axis, so a
/// texture keeps one texel size over boxes of every size.
std::shared_ptr<Mesh> CreateBevelledBoxMesh(const glm::vec3& size, float bevel, float uvScale);

} // namespace engine
