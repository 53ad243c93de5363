#pragma once

#include <LinearMath/btMatrix3x3.h>
#include <LinearMath/btTransform.h>
#include <glm/glm.hpp>

#include "engine/physics/ColliderShape.h"

namespace engine::physics_internal {

/// One solid's share of a compound body, in the body object's (unscaled) frame, per unit density.
struct MassContribution {
    double volume = 0.0;
    glm::dvec3 center{0.0};
    /// Inertia tensor about the solid's own centre, in the body object's frame.
    glm::dmat3 inertia{0.0};
    /// Inertia per unit density about the solid's centre along its own axes.
    glm::dvec3 ownAxesInertia{0.0};

    /// The share of `shape` placed at `local` (rotation and position in the body object's frame).
    static MassContribution Of(const ColliderShape& shape, const btTransform& local);
};

/// The principal frame of a compound body: where its centre of mass is and how its inertia axes
/// turn, relative to the body object, and the inertia about those axes for the body's mass.
struct PrincipalFrame {
    btTransform frame = btTransform::getIdentity();
    btVector3 inertia{1, 1, 1};
};

/// Sums of the parts of a compound body, kept incrementally so a part added or removed costs the
/// same however many parts the body has.
class MassAccumulator {
public:
    void Add(const MassContribution& part);
    void Remove(const MassContribution& part);
    void Clear() { *this = MassAccumulator{}; }
    double Volume() const { return _volume; }

    /// The principal frame for a body of `mass`. Without volume (no solid parts) the frame is the
    /// object's own and the inertia that of a unit cube of that mass.
    PrincipalFrame Principal(float mass) const;

private:
    double _volume = 0.0;
    glm::dvec3 _firstMoment{0.0};
    /// Second moment about the object's origin: sum of each part's inertia moved there.
    glm::dmat3 _secondMoment{0.0};
    int _parts = 0;
};

} // namespace engine::physics_internal
