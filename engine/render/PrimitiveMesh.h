#pragma once

#include <memory>

#include "engine/render/Mesh.h"
#include "engine/scene/PrimitiveType.h"

namespace engine {

/// A new mesh of the shape, centred on the origin, named after it ("Cube", "Sphere", ...). Every
/// triangle faces outwards (its normal (b - a) x (c - a) agrees with the vertex normals), uvs run
/// 0..1 over each face or around. The cube has 24 vertices (flat faces), the cylinder flat caps,
/// the capsule hemispheres of radius 0.5 at y = +-0.5; the plane has 10 x 10 cells.
/// Round shapes (sphere, capsule, cylinder) come in two details: Full (24 segments around,
/// 16 rings) and Coarse (12 and 8: a quarter of the triangles, half for the cylinder, which has
/// no rings) for parts small on screen; the other shapes are the same in both.
enum class PrimitiveDetail { Full, Coarse };
std::shared_ptr<Mesh> CreatePrimitiveMesh(PrimitiveType type, PrimitiveDetail detail = PrimitiveDetail::Full);

/// "Cube", "Sphere", "Cylinder", "Capsule", "Quad", "Plane".
const char* PrimitiveName(PrimitiveType type);

} // namespace engine
