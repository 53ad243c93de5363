/*
 * Reduces each solid to a volume, centre and inertia at unit density, sums these about the body
 * object's origin, and derives the centre of mass and principal axes from the sums. Remove must
 * get the same contribution that Add got, or the sums no longer cancel. Mass enters only in
 * Principal, so a new mass needs no new summing.
 */
#include "engine/physics/internal/MassAccumulator.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine::physics_internal {
namespace {

/// Inertia per unit density about the solid's centre, along its own axes.
glm::dvec3 LocalInertia(const ColliderShape& shape, double volume)
{
    switch (shape.kind) {
    case ColliderKind::Box: {
        const glm::dvec3 s = glm::abs(glm::dvec3(shape.size));
        // With volume 24, a 2 x 3 x 4 box gives (50, 40, 26).
        return volume / 12.0 * glm::dvec3(s.y * s.y + s.z * s.z, s.x * s.x + s.z * s.z, s.x * s.x + s.y * s.y);
    }
    case ColliderKind::Sphere: {
        const double r = shape.radius;
        return glm::dvec3(0.4 * volume * r * r);
    }
    case ColliderKind::Capsule: {
        // A cylinder and two half-sphere caps, each cap's inertia moved to the capsule's centre.
        const double pi = glm::pi<double>();
        const double r = shape.radius;
        // The height includes both caps; when it is no more than the diameter the cylinder
        // vanishes and the formulas below reduce to a sphere's.
        const double length = std::max(static_cast<double>(shape.height) - 2.0 * r, 0.0);
        const double cylinder = pi * r * r * length;
        const double caps = 4.0 / 3.0 * pi * r * r * r;
        const double alongAxis = cylinder * r * r / 2.0 + caps * 0.4 * r * r;
        // A half sphere's centroid lies 3r/8 beyond the cylinder's end. Moving a cap's inertia out
        // by length/2 + 3r/8 leaves the terms length²/4 and 3·length·r/8.
        const double across = cylinder * (length * length / 12.0 + r * r / 4.0) +
                              caps * (0.4 * r * r + length * length / 4.0 + 3.0 * length * r / 8.0);
        glm::dvec3 inertia(across);
        inertia[std::clamp(shape.direction, 0, 2)] = alongAxis;
        return inertia;
    }
    }
    return glm::dvec3(0.0);
}

glm::dmat3 ToDmat3(const btMatrix3x3& m)
{
    glm::dmat3 out;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // glm indexes the column first and Bullet the row first, so the indices swap.
            out[column][row] = m[row][column];
        }
    }
    return out;
}

/// The tensor that moves an inertia from a point mass' position to the origin (parallel axes).
glm::dmat3 Shift(double volume, const glm::dvec3& c)
{
    // Volume 2 at (3, 0, 0) gives the diagonal (0, 18, 18): nothing about the axis it lies on.
    return volume * (glm::dot(c, c) * glm::dmat3(1.0) - glm::outerProduct(c, c));
}

} // namespace

MassContribution MassContribution::Of(const ColliderShape& shape, const btTransform& local)
{
    MassContribution part;
    part.volume = shape.Volume();
    const btVector3& origin = local.getOrigin();
    part.center = glm::dvec3(origin.x(), origin.y(), origin.z());
    const glm::dmat3 rotation = ToDmat3(local.getBasis());
    const glm::dvec3 diagonal = LocalInertia(shape, part.volume);
    part.ownAxesInertia = diagonal;
    // R·D·Rᵀ turns the diagonal tensor from the solid's own axes into the body object's frame.
    part.inertia = rotation * glm::dmat3(glm::dvec3(diagonal.x, 0, 0), glm::dvec3(0, diagonal.y, 0),
                                         glm::dvec3(0, 0, diagonal.z)) *
                   glm::transpose(rotation);
    return part;
}

void MassAccumulator::Add(const MassContribution& part)
{
    ++_parts;
    _volume += part.volume;
    _firstMoment += part.volume * part.center;
    _secondMoment += part.inertia + Shift(part.volume, part.center);
}

void MassAccumulator::Remove(const MassContribution& part)
{
    // Clearing with the last part drops the rounding error that many additions and subtractions
    // leave behind.
    if (--_parts <= 0) {
        Clear();
        return;
    }
    _volume -= part.volume;
    _firstMoment -= part.volume * part.center;
    _secondMoment -= part.inertia + Shift(part.volume, part.center);
}

PrincipalFrame MassAccumulator::Principal(float mass) const
{
    PrincipalFrame result;
    const double m = mass;
    // Written as a negation so that a NaN volume also takes this branch and never reaches the
    // divisions.
    if (!(_volume > 1e-12)) {
        result.inertia = btVector3(btScalar(m / 6.0), btScalar(m / 6.0), btScalar(m / 6.0));
        return result;
    }
    const glm::dvec3 center = _firstMoment / _volume;
    // The sums are about the object's origin, so the whole volume's shift is taken off first; m /
    // _volume then scales unit density to the real one.
    const glm::dmat3 aboutCenter = (_secondMoment - Shift(_volume, center)) * (m / _volume);
    btMatrix3x3 tensor;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            tensor[row][column] = btScalar(aboutCenter[column][row]);
        }
    }
    btMatrix3x3 axes;
    // Afterwards the tensor's diagonal holds the principal moments and the columns of axes hold
    // their directions.
    tensor.diagonalize(axes, btScalar(1e-6), 32);
    // A thin part may leave an axis with (numerically) no inertia; Bullet needs every axis positive.
    const btScalar floor = btScalar(std::max(1e-7, 1e-6 * m));
    result.inertia = btVector3(std::max(tensor[0][0], floor), std::max(tensor[1][1], floor), std::max(tensor[2][2], floor));
    result.frame = btTransform(axes, btVector3(btScalar(center.x), btScalar(center.y), btScalar(center.z)));
    return result;
}

} // namespace engine::physics_internal
