/*
 * Keeps a tree of placements in which only local position, rotation and scale are stored, and
 * world values are worked out on each call by recursing up the parent chain. World setters convert
 * into the parent's space and then store local values. Each change takes a fresh number from one
 * global counter, stamps the transform with it and, if the transform is observed, its parent or
 * the roots' version too. Descendants are not visited on a change; Version() looks upwards for the
 * newest stamp instead.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
// One counter serves all transforms, so stamps from different objects can be compared. It starts
// at 1, the same as a new transform's _version, and the first change gets 2.
std::uint64_t g_versionCounter = 1;
std::uint64_t g_rootsVersion = 0;

// Brings an angle into [0, 360): fmod keeps the sign, so -450 becomes -90 and then 270.
float WrapDegrees(float degrees)
{
    float wrapped = std::fmod(degrees, 360.0f) + 0.0f; // + 0 turns -0 into 0
    if (wrapped < 0.0f) {
        wrapped += 360.0f;
    }
    // A tiny negative angle such as -0.000001 rounds to exactly 360 when 360 is added; this folds
    // it back to 0.
    if (wrapped >= 360.0f) {
        wrapped -= 360.0f;
    }
    return wrapped;
}
} // namespace

glm::quat Transform::EulerToQuat(const glm::vec3& degrees)
{
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first, so this is z, then x, then y. QuatToEuler() relies on this
    // exact order.
    return qy * qx * qz;
}

glm::vec3 Transform::QuatToEuler(const glm::quat& rotation)
{
    // R = Ry * Rx * Rz; m[column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // For this order m[2][1] is -sin(x). Rounding can push it just past 1, where asin would give
    // NaN, hence the clamp.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y;
    float z;
    // Near x = +90 or -90 (beyond about 89.2) y and z turn about the same axis and can't be told
    // apart. Then z is set to 0 and y carries both: (90, 30, 20) comes back as (90, 10, 0), which
    // is the same rotation.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

void Transform::SetLocalPosition(const glm::vec3& position)
{
    _localPosition = position;
    _version = ++g_versionCounter;
    TellParent(_version);
}

void Transform::SetLocalRotation(const glm::quat& rotation)
{
    _localRotation = rotation;
    _version = ++g_versionCounter;
    TellParent(_version);
}

void Transform::SetLocalScale(const glm::vec3& scale)
{
    _localScale = scale;
    _version = ++g_versionCounter;
    TellParent(_version);
}

glm::vec3 Transform::LocalEulerAngles() const { return QuatToEuler(_localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

glm::vec3 Transform::Position() const
{
    return _parent ? _parent->TransformPoint(_localPosition) : _localPosition;
}

glm::quat Transform::Rotation() const
{
    return _parent ? _parent->Rotation() * _localRotation : _localRotation;
}

glm::vec3 Transform::LossyScale() const
{
    return _parent ? _parent->LossyScale() * _localScale : _localScale;
}

glm::vec3 Transform::EulerAngles() const { return QuatToEuler(Rotation()); }

void Transform::SetPosition(const glm::vec3& position)
{
    // The parent's own values don't depend on this transform, so converting first and storing
    // afterwards is enough.
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const glm::quat& rotation)
{
    SetLocalRotation(_parent ? glm::inverse(_parent->Rotation()) * rotation : rotation);
}

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

// Writes both fields directly instead of calling the two setters, so that observers see one new
// version rather than two.
void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation)
{
    if (_parent) {
        _localPosition = _parent->InverseTransformPoint(position);
        _localRotation = glm::inverse(_parent->Rotation()) * rotation;
    } else {
        _localPosition = position;
        _localRotation = rotation;
    }
    _version = ++g_versionCounter;
    TellParent(_version);
}

glm::mat4 Transform::LocalMatrix() const
{
    // Scale acts first, then rotation, then translation. TransformPoint() does the same steps
    // without a matrix, so the two must be changed together.
    return glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
           glm::scale(glm::mat4(1.0f), _localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const
{
    const glm::mat4 local = LocalMatrix();
    return _parent ? _parent->LocalToWorldMatrix() * local : local;
}

glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const
{
    const glm::vec3 local = _localRotation * (_localScale * point) + _localPosition;
    return _parent ? _parent->TransformPoint(local) : local;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const
{
    // Undoes TransformPoint() in reverse order: the ancestors first, then position, rotation and
    // scale. With no parent, no rotation, position x = 10 and scale 2, world x = 14 gives 4 and
    // then 2.
    const glm::vec3 inParent = _parent ? _parent->InverseTransformPoint(point) : point;
    const glm::vec3 unrotated = glm::inverse(_localRotation) * (inParent - _localPosition);
    // A zero scale flattens its axis and can't be undone; the coordinate becomes 0 instead of
    // infinity or NaN.
    auto safeDivide = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    return {safeDivide(unrotated.x, _localScale.x), safeDivide(unrotated.y, _localScale.y),
            safeDivide(unrotated.z, _localScale.z)};
}

// Uses rotation only, so position and scale affect neither the direction nor its length.
glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const { return Rotation() * direction; }

// Unlinks both sides and keeps the order of the remaining siblings. It stamps no version;
// SetParent() does that around the call.
void Transform::DetachFromParent()
{
    if (_parent) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        _parent = nullptr;
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == _parent) {
        return;
    }
    assert((parent == nullptr || !parent->IsChildOf(*this)) && "SetParent: a transform cannot be parented under its own descendant");
    // Holds when the assert is compiled out. A cycle would make every walk up the parents endless;
    // since IsChildOf() is true for the transform itself, self-parenting is refused too.
    if (parent && parent->IsChildOf(*this)) {
        return;
    }
    // World values are read through _parent, so they must be taken before the link changes.
    const glm::vec3 worldPosition = Position();
    const glm::quat worldRotation = Rotation();
    const glm::vec3 worldScale = LossyScale();
    // Must run before the detach, as it finds the old parent (or the roots' version) through
    // _parent.
    TellParentOfChange(); // the old parent loses a child
    DetachFromParent();
    _parent = parent;
    if (parent) {
        parent->_children.push_back(this);
        if (&parent->gameObject().GetScene() != &gameObject().GetScene()) {
            parent->gameObject().GetScene().AdoptHierarchy(gameObject());
        }
    }
    if (worldPositionStays) {
        // Solves for the local values that give the saved world ones under the new parent. A world
        // scale of 6 under a parent scale of 2 becomes a local 3.
        _localPosition = parent ? parent->InverseTransformPoint(worldPosition) : worldPosition;
        _localRotation = parent ? glm::inverse(parent->Rotation()) * worldRotation : worldRotation;
        const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        // Where the parent's scale is 0 no local scale can give the old world one, so the world
        // number is kept as the local scale.
        auto safeDivide = [](float v, float s) { return s != 0.0f ? v / s : v; };
        _localScale = {safeDivide(worldScale.x, parentScale.x), safeDivide(worldScale.y, parentScale.y),
                       safeDivide(worldScale.z, parentScale.z)};
    }
    // The stamp is newer than all others, so Version() grows even if the new ancestors changed
    // less recently than the old ones.
    _version = ++g_versionCounter;
    TellParent(_version);
    // Comes last, when links, local values and versions are all in place.
    gameObject().OnHierarchyChanged();
}

Transform* Transform::Root()
{
    Transform* t = this;
    while (t->_parent) {
        t = t->_parent;
    }
    return t;
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t; t = t->_parent) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

// Goes down one level per name and takes the first child that matches, without trying later
// siblings of the same name if the rest of the path fails. An empty path gives this transform, and
// "Arm/" gives the same as "Arm".
Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : current->_children) {
            if (child->gameObject().Name() == name) {
                next = child;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// Reaches one level up only; a grandparent's children version stays as it was.
void Transform::TellParent(std::uint64_t version)
{
    if (_observers > 0) {
        (_parent ? _parent->_childrenVersion : g_rootsVersion) = version;
    }
}

void Transform::TellParentOfChange()
{
    if (_observers > 0) {
        // Takes a new number but leaves _version alone, so Version() of this transform and its
        // descendants doesn't move.
        TellParent(++g_versionCounter);
    }
}

std::uint64_t Transform::RootsVersion() { return g_rootsVersion; }

std::uint64_t Transform::LatestVersion() { return g_versionCounter; }

// The newest stamp on the way to the root: own 5, parent 9 and grandparent 7 give 9. This is how a
// moved ancestor shows without stamping its descendants.
std::uint64_t Transform::Version() const
{
    std::uint64_t version = _version;
    for (const Transform* t = _parent; t; t = t->_parent) {
        version = std::max(version, t->_version);
    }
    return version;
}

} // namespace engine
