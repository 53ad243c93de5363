#pragma once

#include "engine/scene/PrimitiveType.h"

namespace engine {

class Collider;
class GameObject;

/// Adds the collider a primitive object carries and returns it:
/// - Cube: a box of size 1;
/// - Sphere: a sphere of radius 0.5 (diameter 1);
/// - Capsule: a capsule of radius 0.5 and height 2 along y;
/// - Cylinder (1 wide, 2 tall): a capsule of radius 0.5 and height 2 along y;
/// - Plane (10 x 10 in x and z) and Quad (1 x 1 in x and y): a thin box (no mesh colliders here).
Collider& AddPrimitiveCollider(GameObject& object, PrimitiveType type);

} // namespace engine
