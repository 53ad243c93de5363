/*
 * Looks up the object's own box collider once, at creation, and keeps a handle.
 */
#include "game/drawing/TestGround.h"

#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"

namespace PEL::Presenter {

void TestGround::OnCreate() { _boxCollider = gameObject().GetComponent<engine::BoxCollider>(); }

} // namespace PEL::Presenter
