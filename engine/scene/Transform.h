#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

/// Placement of a scene object: local position, rotation and scale relative to the parent; world
/// values are derived. Euler angles are degrees, applied as z, then x, then y (the engine's
/// convention: a positive angle about z turns +x towards +y).
class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}

    GameObject& gameObject() const { return *_owner; }

    // Local values.
    const glm::vec3& LocalPosition() const { return _localPosition; }
    const glm::quat& LocalRotation() const { return _localRotation; }
    const glm::vec3& LocalScale() const { return _localScale; }
    void SetLocalPosition(const glm::vec3& position);
    void SetLocalRotation(const glm::quat& rotation);
    void SetLocalScale(const glm::vec3& scale);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World values.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    /// The world scale as the product of the local scales (exact for unrotated chains).
    glm::vec3 LossyScale() const;
    glm::vec3 EulerAngles() const;
    void SetPosition(const glm::vec3& position);
    void SetRotation(const glm::quat& rotation);
    void SetEulerAngles(const glm::vec3& degrees);
    /// Sets world position and rotation together (one change).
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    glm::mat4 LocalToWorldMatrix() const;
    /// The placement in the parent's space (the parent's world matrix times it is this one's).
    glm::mat4 LocalMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& point) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    glm::vec3 TransformDirection(const glm::vec3& direction) const;
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    void Translate(const glm::vec3& worldOffset) { SetPosition(Position() + worldOffset); }

    // Hierarchy.
    Transform* Parent() const { return _parent; }
    /// Re-parents; with `worldPositionStays` the world placement is kept, otherwise the local one.
    /// A parent in another scene moves this object (and its children) into that scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return _children; }
    std::size_t ChildCount() const { return _children.size(); }
    Transform* Child(std::size_t index) const { return index < _children.size() ? _children[index] : nullptr; }
    Transform* Root();
    bool IsChildOf(const Transform& other) const;
    /// Finds a descendant by a path of names ("Arm/Hand").
    Transform* Find(std::string_view path) const;

    /// Grows whenever this transform or an ancestor changes; systems that mirror placements
    /// (physics, rendering) compare it to know when to read the transform again.
    std::uint64_t Version() const;
    /// The newest change among this transform's observed direct children: an observed child's own
    /// placement, its layer, or its coming or going. With Version() it tells a system that mirrors
    /// many siblings (physics, for static colliders) whether any of them needs reading again,
    /// without reading each.
    std::uint64_t ChildrenVersion() const { return _childrenVersion; }
    /// The same for the observed objects with no parent, in every scene.
    static std::uint64_t RootsVersion();
    /// Observers of this transform: while it has any, its changes show in its parent's
    /// ChildrenVersion() (or RootsVersion()). Each Observe is paired with one Unobserve.
    void Observe() { ++_observers; }
    void Unobserve()
    {
        if (_observers > 0) {
            --_observers;
        }
    }
    /// The newest version handed out so far; every later change is newer.
    static std::uint64_t LatestVersion();

    static glm::quat EulerToQuat(const glm::vec3& degrees);
    static glm::vec3 QuatToEuler(const glm::quat& rotation);

private:
    friend class GameObject;
    friend class Scene;
    friend class SceneManager;
    void DetachFromParent();
    /// Stamps the parent's children version (or the roots' one) with `version` if observed.
    void TellParent(std::uint64_t version);
    /// A change that the parent's children version must show but this transform's own does not
    /// (the object's layer).
    void TellParentOfChange();

    GameObject* _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    std::uint64_t _version = 1;
    std::uint64_t _childrenVersion = 0;
    std::uint32_t _observers = 0;
};

} // namespace engine
