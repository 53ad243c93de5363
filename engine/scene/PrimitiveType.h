#pragma once

namespace engine {

/// The built-in shapes an object can be made as: a mesh on the render side
/// (CreatePrimitiveMesh), a collider on the physics side (AddPrimitiveCollider).
enum class PrimitiveType {
    /// 1 wide; box collider of size 1.
    Cube,
    /// Diameter 1; sphere collider of radius 0.5.
    Sphere,
    /// 1 wide, 2 tall; capsule collider of radius 0.5 and height 2.
    Cylinder,
    /// 1 wide, 2 tall; capsule collider of radius 0.5 and height 2.
    Capsule,
    /// 1 x 1 in x and y, facing -z.
    Quad,
    /// 10 x 10 in x and z, facing +y.
    Plane,
};

} // namespace engine
