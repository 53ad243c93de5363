#pragma once

#include <memory>

#include "engine/render/Mesh.h"
#include "engine/scene/PrimitiveType.h"

namespace engine {

/// A new mesh of the shape, centred on the origin, named after it ("Cube", "Sphere", ...). Every
/// triangle faces outwards (its normal (b - a) x (c - a) agrees with the vertex normals), uvs run
/// 0..1 over each face or around. The cube has 24 vertices (flat faces), the cylinder flat caps,
/// the capsule hemispheres of radius 0.5 at y = +-0.5; the plane has 10 x 10 cells.
std::shared_ptr<Mesh> CreatePrimitiveMesh(PrimitiveType type);

/// "Cube", "Sphere", "Cylinder", "Capsule", "Quad", "Plane".
const char* PrimitiveName(PrimitiveType type);

} // namespace engine
