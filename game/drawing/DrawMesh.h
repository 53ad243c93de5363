#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace PEL::Presenter {

/// The component on every drawn object. Stop() halts its body's motion when a stage ends. Its dump
/// shows the drawn object's mesh arrays (the colliders and the body dump themselves).
class DrawMesh : public engine::Component {
public:
    /// Sets the stop flag, looks up the body on this object and zeroes its linear velocity (angular
    /// velocity, gravity, constraints and the kinematic flag are left alone: a falling body falls
    /// again from rest on the next steps). May be called any number of times.
    void Stop();

    bool IsStop() const { return _isStop; }
    /// The body Stop() found on this object (empty before the first Stop, or without a body).
    engine::Rigidbody* StoppedBody() const { return _rigidbody.Get(); }

    /// `_isStop`, whether a body was found, and the mesh's vertices, triangles, uv and normals.
    void DumpState(nlohmann::json& out) const override;

private:
    bool _isStop = false;
    engine::Handle<engine::Rigidbody> _rigidbody;
};

} // namespace PEL::Presenter
