#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

/// Puts a character's feet on the surface below them, after the animation has posed it.
///
/// Each frame (OnLateUpdate, after the animator's pose of the frame) with a weight above 0, for
/// each leg: a ray is cast straight down (world -y) from MaxStep() above the foot, 2 x MaxStep()
/// + FootHeight() long; colliders under the ignored root (the character's own) do not count. On a
/// hit the foot's wanted height is the hit point plus FootHeight(), at most MaxStep() away from
/// where the animation put it. The pelvis goes down by the largest drop a foot needs (never up),
/// then each leg bends by two-bone IK (thigh and calf turn in the plane of the knee's bend) to put
/// its foot there, and the foot turns to lie on the surface. Every offset and turn is scaled by
/// the weight, so 0 leaves the animated pose and 1 stands fully on the surface.
class Grounder final : public Component {
public:
    /// One leg: the bones from the hip joint down.
    struct Leg {
        Handle<GameObject> thigh;
        Handle<GameObject> calf;
        Handle<GameObject> foot;
    };

    /// 0 to 1. Values outside are clamped; a non-finite value is refused and logged.
    float Weight() const { return _weight; }
    void SetWeight(float weight);

    /// The bone that carries the whole body (moved down for a lower foot).
    void SetPelvis(GameObject* pelvis) { _pelvis = Handle<GameObject>(pelvis); }
    void AddLeg(GameObject& thigh, GameObject& calf, GameObject& foot);
    const std::vector<Leg>& Legs() const { return _legs; }
    /// Colliders on this object and its descendants are not ground (the character's own).
    void SetIgnoredRoot(GameObject* root) { _ignoredRoot = Handle<GameObject>(root); }

    /// Height of the foot's origin above the sole (finite, not negative).
    float FootHeight() const { return _footHeight; }
    void SetFootHeight(float height);
    /// How far a foot may be moved up or down (finite, above 0).
    float MaxStep() const { return _maxStep; }
    void SetMaxStep(float step);
    /// Layers that count as ground.
    std::uint32_t LayerMask() const { return _layerMask; }
    void SetLayerMask(std::uint32_t mask) { _layerMask = mask; }

    /// Offset the last solve gave the pelvis along world y (0 when nothing was done).
    float PelvisOffset() const { return _pelvisOffset; }
    /// Grounds the current pose now (OnLateUpdate calls it).
    void Solve();

    void OnLateUpdate() override { Solve(); }
    /// Gives back the pose the animation made (the last solve is undone).
    void OnDisable() override { Restore(); }
    void DumpState(nlohmann::json& out) const override;

    /// Two-bone IK: turns `thigh` and `calf` (world rotations) so the foot below them reaches
    /// `target` as nearly as the bone lengths allow, bending in the plane the knee now bends in.
    static void SolveTwoBone(Transform& thigh, Transform& calf, const Transform& foot, const glm::vec3& target);

private:
    /// What a solve changed on one bone: the values before it and the values it wrote.
    struct Touched {
        Handle<GameObject> bone;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 writtenPosition;
        glm::quat writtenRotation;
    };
    /// One leg's part of a solve.
    struct Plan {
        Transform* thigh;
        Transform* calf;
        Transform* foot;
        float offset;
        glm::vec3 normal;
        glm::vec3 animated;
    };
    /// Bones the animation did not pose again since the last solve get their values back, so
    /// offsets never pile up frame after frame.
    void Restore();
    void Remember(GameObject& bone);
    void Written();

    /// The nearest ground hit below `origin`, ignoring the character's own colliders.
    bool GroundBelow(const glm::vec3& origin, float length, RaycastHit& hit) const;

    float _weight = 0.0f;
    float _footHeight = 0.08f;
    float _maxStep = 0.5f;
    std::uint32_t _layerMask = kDefaultRaycastLayers;
    Handle<GameObject> _pelvis;
    Handle<GameObject> _ignoredRoot;
    std::vector<Leg> _legs;
    float _pelvisOffset = 0.0f;
    std::vector<Touched> _touched;
    /// The legs' plans of the solve running, kept from frame to frame so a solve allocates nothing.
    std::vector<Plan> _plans;
};

} // namespace engine
