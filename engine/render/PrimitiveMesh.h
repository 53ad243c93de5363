#pragma once

#include <memory>

#include "engine/render/Mesh.h"

namespace engine {

/// The built-in shapes, centred on the origin. Every triangle faces outwards (its normal
/// (b - a) x (c - a) agrees with the vertex normals), uvs run 0..1 over each face or around.
enum class PrimitiveType {
    /// 1 x 1 x 1, 24 vertices (flat faces).
    Cube,
    /// Diameter 1.
    Sphere,
    /// 1 wide (radius 0.5), 2 tall along y, with flat caps.
    Cylinder,
    /// 1 wide (radius 0.5), 2 tall along y overall (hemispheres of radius 0.5 at y = +-0.5).
    Capsule,
    /// 1 x 1 in the xy plane, facing -z (towards a camera that looks along +z).
    Quad,
    /// 10 x 10 in the xz plane, facing +y, 10 x 10 cells.
    Plane,
};

/// A new mesh of the shape, named after it ("Cube", "Sphere", ...).
std::shared_ptr<Mesh> CreatePrimitiveMesh(PrimitiveType type);

/// "Cube", "Sphere", "Cylinder", "Capsule", "Quad", "Plane".
const char* PrimitiveName(PrimitiveType type);

} // namespace engine
