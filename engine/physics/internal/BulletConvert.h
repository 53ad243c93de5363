/*
 * Converts vectors, quaternions and poses between glm and Bullet.
 */
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::physics_internal {

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
// Bullet's constructor takes w last, while the glm one below takes it first.
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform MakeTransform(const glm::vec3& position, const glm::quat& rotation)
{
    // glm::normalize turns a zero quaternion into the identity, so the basis stays a valid
    // rotation.
    return btTransform(ToBt(glm::normalize(rotation)), ToBt(position));
}

} // namespace engine::physics_internal
