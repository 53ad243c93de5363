#include "game/player/CreatePlayer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/Grounder.h"
#include "engine/anim/PhysicsPuppet.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/player/HeadColliderPresenter.h"
#include "game/player/PlayerAnimations.h"
#include "game/player/PlayerJumpEvent.h"
#include "game/player/PlayerPresenter.h"

namespace PEL::Presenter {

namespace {

using engine::GameObject;
using engine::PrimitiveType;

// The initialisers run for each Palette, so every character built gets materials of its own.
// Within one character the parts of a colour are handed the same material: changing the shirt's
// affects the torso and both upper arms.
struct Palette {
    std::shared_ptr<engine::Material> skin = engine::Material::Create({0.98f, 0.80f, 0.66f, 1.0f});
    std::shared_ptr<engine::Material> shirt = engine::Material::Create({0.20f, 0.56f, 0.95f, 1.0f});
    std::shared_ptr<engine::Material> pants = engine::Material::Create({0.16f, 0.20f, 0.36f, 1.0f});
    std::shared_ptr<engine::Material> shoes = engine::Material::Create({0.95f, 0.95f, 0.95f, 1.0f});
    std::shared_ptr<engine::Material> hair = engine::Material::Create({0.25f, 0.15f, 0.10f, 1.0f});
    std::shared_ptr<engine::Material> eyes = engine::Material::Create({0.08f, 0.08f, 0.10f, 1.0f});
    std::shared_ptr<engine::Material> eyeWhite = engine::Material::Create({1.0f, 1.0f, 1.0f, 1.0f});
    std::shared_ptr<engine::Material> cheeks = engine::Material::Create({1.0f, 0.62f, 0.60f, 1.0f});
    std::shared_ptr<engine::Material> mouth = engine::Material::Create({0.55f, 0.14f, 0.16f, 1.0f});
    std::shared_ptr<engine::Material> belt = engine::Material::Create({0.12f, 0.10f, 0.10f, 1.0f});
};

// Makes an empty joint object without a mesh or a scale. Sizes belong on the mesh children,
// because a scale set here would also stretch every bone further down the limb.
GameObject& Bone(engine::Scene& scene, const std::string& name, GameObject& parent, const glm::vec3& local)
{
    GameObject& bone = scene.CreateObject(name, &parent.transform());
    bone.transform().SetLocalPosition(local);
    return bone;
}

/// The character's shapes share one mesh of each kind and detail: they differ only in their
/// placement and scale, and nothing edits them.
class ShapeMeshes {
public:
    const std::shared_ptr<engine::Mesh>& Of(PrimitiveType type, engine::PrimitiveDetail detail)
    {
        for (const auto& [kind, mesh] : _made) {
            if (kind == std::pair(type, detail)) {
                return mesh;
            }
        }
        return _made.emplace_back(std::pair(type, detail), engine::CreatePrimitiveMesh(type, detail)).second;
    }

private:
    std::vector<std::pair<std::pair<PrimitiveType, engine::PrimitiveDetail>, std::shared_ptr<engine::Mesh>>> _made;
};

/// The largest scale of a part that is drawn coarse: the face's features, the neck, the arms,
/// hands, legs and feet are at most a few dozen pixels across on a 1080-pixel-wide screen, where
/// the finer mesh's extra triangles cover less than a pixel each; the head, hair, hips, torso and
/// belt keep the full one.
constexpr float kCoarsePartSize = 0.32f;

/// A mesh without a collider, placed in its bone's frame.
GameObject& Shape(engine::Scene& scene, ShapeMeshes& meshes, GameObject& bone, const std::string& name,
                  PrimitiveType type, const std::shared_ptr<engine::Material>& material, const glm::vec3& local,
                  const glm::vec3& scale)
{
    GameObject& shape = scene.CreateObject(name, &bone.transform());
    shape.transform().SetLocalPosition(local);
    shape.transform().SetLocalScale(scale);
    const bool small = std::max({scale.x, scale.y, scale.z}) <= kCoarsePartSize;
    shape.AddComponent<engine::MeshFilter>(
        meshes.Of(type, small ? engine::PrimitiveDetail::Coarse : engine::PrimitiveDetail::Full));
    shape.AddComponent<engine::MeshRenderer>(material);
    return shape;
}

/// One body of the puppet, on the bone's placement as built, its solid centred at `center` in
/// the bone's frame.
struct MuscleSpec {
    // Must already stand in its final built pose, since the body's world placement is read from
    // it.
    GameObject* bone;
    float mass;
    glm::vec3 center;
    enum class Kind { Box, Sphere, Capsule } kind;
    // The meaning depends on the kind: a box uses all three as its edge lengths, a sphere only x
    // as its radius, and a capsule x as its radius and y as its height. The unused components are
    // 0 in the table.
    glm::vec3 size;
    /// Limits (swing about x, swing about z, twist about the limb), degrees.
    glm::vec3 limits;
};

// Makes a body whose origin is the centre of its solid, not the bone's origin. With the character
// at the world origin, the spine bone is at y 1.1 and its centre offset is 0.3, so the body lands
// at y 1.4. It also takes the bone's rotation, which keeps the solid's axes along the limb and
// lets the joint anchor be given as a plain offset.
engine::Rigidbody& PuppetBody(engine::Scene& scene, GameObject& puppet, const MuscleSpec& muscle)
{
    GameObject& object = scene.CreateObject("Puppet." + muscle.bone->Name(), &puppet.transform());
    const engine::Transform& bone = muscle.bone->transform();
    object.transform().SetPositionAndRotation(bone.TransformPoint(muscle.center), bone.Rotation());
    switch (muscle.kind) {
    case MuscleSpec::Kind::Box: object.AddComponent<engine::BoxCollider>().SetSize(muscle.size); break;
    case MuscleSpec::Kind::Sphere: object.AddComponent<engine::SphereCollider>().SetRadius(muscle.size.x); break;
    case MuscleSpec::Kind::Capsule: {
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(muscle.size.x);
        capsule.SetHeight(muscle.size.y);
        break;
    }
    }
    auto& body = object.AddComponent<engine::Rigidbody>();
    body.SetMass(muscle.mass);
    body.SetDrag(0.1f);
    body.SetAngularDrag(0.8f);
    return body;
}

// Ties a limb to the body it hangs from. Body and bone share a rotation, so negating the centre
// leads back to the bone's origin: an upper arm centred at (0, -0.16, 0) gets the anchor (0, 0.16,
// 0), which is the shoulder. Call it only while both bodies are still in the built pose.
void Join(engine::Rigidbody& child, engine::Rigidbody& parent, const MuscleSpec& muscle)
{
    auto& joint = child.gameObject().AddComponent<engine::CharacterJoint>();
    // The joint turns about the bone's own origin, the top of the limb.
    joint.SetAnchor(-muscle.center);
    // The twist axis is y, along which the limbs are built, and the swing axis is x. The three
    // limits are read against these axes, so changing one means checking the other.
    joint.SetAxes({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    joint.SetLimits(muscle.limits.x, muscle.limits.y, muscle.limits.z);
    joint.SetConnectedBody(&parent);
}

} // namespace

PlayerParts CreatePlayer(engine::Scene& scene, const glm::vec3& position)
{
    const Palette paint;
    ShapeMeshes meshes;
    PlayerParts parts;

    // --- the root: body, capsule and controller --------------------------------------------------
    GameObject& root = scene.CreateObject("Player");
    // Tags are compared on the object that owns the collider, so the root, the leg and the head
    // collider each need the tag; a child does not pass the check through its parent.
    root.SetTag("Player");
    root.transform().SetPosition(position);
    // Authored facing the camera; the take-off event sets the same turn again.
    root.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    auto& capsule = root.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.6f);
    // Half of the height, so that the capsule runs from 0 to 1.6 and the root's origin is at the
    // soles.
    capsule.SetCenter({0.0f, 0.8f, 0.0f});
    auto& body = root.AddComponent<engine::Rigidbody>();
    body.SetMass(1.0f);
    // Frozen rotation keeps the capsule upright when it is struck off centre, and frozen z keeps
    // the movement in the x-y plane.
    body.SetConstraints(engine::RigidbodyConstraints::FreezeRotation | engine::RigidbodyConstraints::FreezePositionZ);
    // Continuous detection keeps a fast fall from passing through a thin collider between two
    // physics steps.
    body.SetDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
    parts.root = &root;
    parts.body = &body;

    // The name is part of the behaviour: MagmaPresenter::OnTriggerEnter compares it with "leg"
    // before it makes smoke. The box hangs on the root, not on a leg bone, so it does not swing
    // with the animation.
    GameObject& leg = scene.CreateObject("leg", &root.transform());
    leg.SetTag("Player");
    leg.transform().SetLocalPosition({0.0f, 0.3f, 0.0f});
    parts.leg = &leg.AddComponent<engine::BoxCollider>();
    // Centred at 0.3 with a height of 0.6, the box reaches from the soles up to 0.6.
    parts.leg->SetSize({0.44f, 0.6f, 0.3f});

    GameObject& target = scene.CreateObject("Target", &root.transform());
    target.transform().SetLocalPosition({0.0f, 0.3f, 0.0f});
    parts.target = &target;

    // --- the model: bones in the authored (standing, arms down) pose -----------------------------
    GameObject& model = scene.CreateObject("Model", &root.transform());
    parts.model = &model;
    // Each offset is relative to the parent bone, so heights add up along the chain. The head is
    // at 1.0 + 0.1 + 0.62 = 1.72 and a foot at 1.0 - 0.06 - 0.44 - 0.42 = 0.08 above the soles.
    // Moving one bone moves everything below it, and the collider, puppet and grounder numbers
    // further down then have to follow.
    GameObject& hips = Bone(scene, "Hips", model, {0.0f, 1.0f, 0.0f});
    GameObject& spine = Bone(scene, "Spine", hips, {0.0f, 0.1f, 0.0f});
    GameObject& head = Bone(scene, "Head", spine, {0.0f, 0.62f, 0.0f});
    GameObject& upperArmL = Bone(scene, "UpperArm.L", spine, {-0.33f, 0.52f, 0.0f});
    GameObject& lowerArmL = Bone(scene, "LowerArm.L", upperArmL, {0.0f, -0.33f, 0.0f});
    GameObject& upperArmR = Bone(scene, "UpperArm.R", spine, {0.33f, 0.52f, 0.0f});
    GameObject& lowerArmR = Bone(scene, "LowerArm.R", upperArmR, {0.0f, -0.33f, 0.0f});
    GameObject& upperLegL = Bone(scene, "UpperLeg.L", hips, {-0.13f, -0.06f, 0.0f});
    GameObject& lowerLegL = Bone(scene, "LowerLeg.L", upperLegL, {0.0f, -0.44f, 0.0f});
    GameObject& footL = Bone(scene, "Foot.L", lowerLegL, {0.0f, -0.42f, 0.0f});
    GameObject& upperLegR = Bone(scene, "UpperLeg.R", hips, {0.13f, -0.06f, 0.0f});
    GameObject& lowerLegR = Bone(scene, "LowerLeg.R", upperLegR, {0.0f, -0.44f, 0.0f});
    GameObject& footR = Bone(scene, "Foot.R", lowerLegR, {0.0f, -0.42f, 0.0f});

    // Every part is rounded (spheres and capsules); the cubes of the bodies stay physics only.
    Shape(scene, meshes, hips, "HipsMesh", PrimitiveType::Sphere, paint.pants, {0.0f, 0.0f, 0.0f}, {0.46f, 0.26f, 0.29f});
    // The capsule's round ends make shoulders and a waist; the belt sits where it meets the hips.
    Shape(scene, meshes, spine, "TorsoMesh", PrimitiveType::Capsule, paint.shirt, {0.0f, 0.3f, 0.0f}, {0.5f, 0.3f, 0.3f});
    Shape(scene, meshes, spine, "BeltMesh", PrimitiveType::Cylinder, paint.belt, {0.0f, 0.04f, 0.0f}, {0.47f, 0.035f, 0.29f});
    Shape(scene, meshes, head, "NeckMesh", PrimitiveType::Cylinder, paint.skin, {0.0f, 0.0f, 0.0f}, {0.13f, 0.05f, 0.13f});
    Shape(scene, meshes, head, "HeadMesh", PrimitiveType::Sphere, paint.skin, {0.0f, 0.16f, 0.0f}, glm::vec3(0.42f));
    Shape(scene, meshes, head, "HairMesh", PrimitiveType::Sphere, paint.hair, {0.0f, 0.27f, -0.03f}, {0.44f, 0.26f, 0.42f});
    // The face, on the head's front (+z in the model, towards the camera once the root turns):
    // white eyes with dark pupils a little above the middle, rosy cheeks, a nose and a smile.
    for (float side : {-1.0f, 1.0f}) {
        // The sign mirrors x, so ".L" is the model's -x side, as it is for the arms and legs. The
        // pupils' centres lie further forward than those of the whites (z 0.195 against 0.17),
        // which keeps them from being buried.
        const char* suffix = side < 0.0f ? ".L" : ".R";
        Shape(scene, meshes, head, std::string("EyeWhite") + suffix, PrimitiveType::Sphere, paint.eyeWhite,
              {side * 0.078f, 0.185f, 0.17f}, {0.1f, 0.12f, 0.06f});
        Shape(scene, meshes, head, std::string("EyeMesh") + suffix, PrimitiveType::Sphere, paint.eyes,
              {side * 0.074f, 0.178f, 0.195f}, {0.055f, 0.065f, 0.03f});
        Shape(scene, meshes, head, std::string("Cheek") + suffix, PrimitiveType::Sphere, paint.cheeks,
              {side * 0.12f, 0.11f, 0.155f}, {0.06f, 0.04f, 0.03f});
    }
    Shape(scene, meshes, head, "Nose", PrimitiveType::Sphere, paint.skin, {0.0f, 0.135f, 0.205f}, {0.04f, 0.04f, 0.04f});
    // The quarter turn about z lays the capsule across the face. Scale applies before rotation, so
    // the y scale of 0.04 becomes the mouth's width.
    Shape(scene, meshes, head, "Mouth", PrimitiveType::Capsule, paint.mouth, {0.0f, 0.075f, 0.188f}, {0.028f, 0.04f, 0.02f})
        .transform()
        .SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
    for (GameObject* arm : {&upperArmL, &upperArmR}) {
        Shape(scene, meshes, *arm, arm->Name() + "Mesh", PrimitiveType::Capsule, paint.shirt, {0.0f, -0.16f, 0.0f},
              {0.15f, 0.18f, 0.15f});
    }
    for (GameObject* arm : {&lowerArmL, &lowerArmR}) {
        Shape(scene, meshes, *arm, arm->Name() + "Mesh", PrimitiveType::Capsule, paint.skin, {0.0f, -0.15f, 0.0f},
              {0.12f, 0.16f, 0.12f});
        Shape(scene, meshes, *arm, arm->Name() + "Hand", PrimitiveType::Sphere, paint.skin, {0.0f, -0.32f, 0.0f},
              glm::vec3(0.13f));
    }
    for (GameObject* thigh : {&upperLegL, &upperLegR}) {
        Shape(scene, meshes, *thigh, thigh->Name() + "Mesh", PrimitiveType::Capsule, paint.pants, {0.0f, -0.22f, 0.0f},
              {0.19f, 0.24f, 0.19f});
    }
    for (GameObject* calf : {&lowerLegL, &lowerLegR}) {
        Shape(scene, meshes, *calf, calf->Name() + "Mesh", PrimitiveType::Capsule, paint.pants, {0.0f, -0.21f, 0.0f},
              {0.16f, 0.22f, 0.16f});
    }
    for (GameObject* foot : {&footL, &footR}) {
        Shape(scene, meshes, *foot, foot->Name() + "Mesh", PrimitiveType::Sphere, paint.shoes, {0.0f, -0.03f, 0.06f},
              {0.18f, 0.12f, 0.32f});
    }

    // The head's sphere sits above the capsule, so a line falling on the character meets it first.
    GameObject& headCollider = scene.CreateObject("HeadCollider", &head.transform());
    headCollider.SetTag("Player");
    // The same offset as the head's mesh, and the radius is half of that mesh's 0.42 scale. The
    // sphere's centre is thus at 1.88 and it spans 1.67 to 2.09, just clear of the capsule's top
    // at 1.6. As a child of the head bone it follows the animated pose.
    headCollider.transform().SetLocalPosition({0.0f, 0.16f, 0.0f});
    parts.head = &headCollider.AddComponent<engine::SphereCollider>();
    parts.head->SetRadius(0.21f);
    parts.headPresenter = &headCollider.AddComponent<HeadColliderPresenter>();

    // --- the puppet: a root object, so the falling character's body does not drag it -------------
    GameObject& puppet = scene.CreateObject("PlayerPuppet");
    parts.puppet = &puppet;
    using Kind = MuscleSpec::Kind;
    // Parents come before their children, and the hips come first with empty limits because they
    // have no joint. The solids are fitted to one another: the hips' box ends at 1.0 + 0.12 =
    // 1.12, where the spine's box starts at 1.4 - 0.28 = 1.12. Hands and feet have no body of
    // their own; the lower limbs' capsules are long enough to cover them, a lower leg reaching
    // from 0.5 down to the soles.
    const MuscleSpec specs[] = {
        {&hips, 3.0f, {0.0f, 0.0f, 0.0f}, Kind::Box, {0.46f, 0.24f, 0.28f}, {}},
        {&spine, 4.0f, {0.0f, 0.3f, 0.0f}, Kind::Box, {0.5f, 0.56f, 0.28f}, {30.0f, 20.0f, 20.0f}},
        {&head, 1.0f, {0.0f, 0.16f, 0.0f}, Kind::Sphere, {0.21f, 0.0f, 0.0f}, {40.0f, 30.0f, 30.0f}},
        {&upperArmL, 0.5f, {0.0f, -0.16f, 0.0f}, Kind::Capsule, {0.07f, 0.34f, 0.0f}, {80.0f, 80.0f, 40.0f}},
        {&lowerArmL, 0.4f, {0.0f, -0.19f, 0.0f}, Kind::Capsule, {0.065f, 0.4f, 0.0f}, {80.0f, 10.0f, 10.0f}},
        {&upperArmR, 0.5f, {0.0f, -0.16f, 0.0f}, Kind::Capsule, {0.07f, 0.34f, 0.0f}, {80.0f, 80.0f, 40.0f}},
        {&lowerArmR, 0.4f, {0.0f, -0.19f, 0.0f}, Kind::Capsule, {0.065f, 0.4f, 0.0f}, {80.0f, 10.0f, 10.0f}},
        {&upperLegL, 1.0f, {0.0f, -0.22f, 0.0f}, Kind::Capsule, {0.09f, 0.44f, 0.0f}, {70.0f, 35.0f, 15.0f}},
        {&lowerLegL, 0.8f, {0.0f, -0.25f, 0.0f}, Kind::Capsule, {0.08f, 0.5f, 0.0f}, {80.0f, 5.0f, 5.0f}},
        {&upperLegR, 1.0f, {0.0f, -0.22f, 0.0f}, Kind::Capsule, {0.09f, 0.44f, 0.0f}, {70.0f, 35.0f, 15.0f}},
        {&lowerLegR, 0.8f, {0.0f, -0.25f, 0.0f}, Kind::Capsule, {0.08f, 0.5f, 0.0f}, {80.0f, 5.0f, 5.0f}},
    };
    // Parent of each muscle in `specs` (-1: none).
    const int parents[] = {-1, 0, 1, 1, 3, 1, 5, 0, 7, 0, 9};
    auto& physicsPuppet = puppet.AddComponent<engine::PhysicsPuppet>();
    parts.physicsPuppet = &physicsPuppet;
    std::vector<engine::Rigidbody*> bodies;
    // Both tables are read with the same index, so a row added to one needs its partner at the
    // same place in the other.
    for (std::size_t i = 0; i < std::size(specs); ++i) {
        engine::Rigidbody& muscle = PuppetBody(scene, puppet, specs[i]);
        bodies.push_back(&muscle);
        // The parent's index must be smaller than i, because `bodies` holds only the bodies made
        // so far. For the left lower arm, i is 4 and its parent 3 is the left upper arm, already
        // in the list.
        if (parents[i] >= 0) {
            Join(muscle, *bodies[static_cast<std::size_t>(parents[i])], specs[i]);
        }
        physicsPuppet.AddMuscle(muscle, *specs[i].bone);
    }
    physicsPuppet.SetVelocitySource(&body);
    // Switched off only after every body and joint has been made in the standing pose, so the
    // ragdoll does not act beside the live capsule. The controller receives a handle to this
    // object below.
    puppet.SetActive(false);

    // --- the model's animator, events and grounder -----------------------------------------------
    auto& animator = model.AddComponent<engine::Animator>();
    animator.SetController(PlayerAnimations::Controller());
    parts.animator = &animator;
    parts.jumpEvent = &model.AddComponent<PlayerJumpEvent>();
    auto& grounder = model.AddComponent<engine::Grounder>();
    grounder.SetPelvis(&hips);
    grounder.AddLeg(upperLegL, lowerLegL, footL);
    grounder.AddLeg(upperLegR, lowerLegR, footR);
    // The leg box and the capsule surround the feet, so the grounder is told which hierarchy is
    // the character's own and not ground.
    grounder.SetIgnoredRoot(&root);
    // Equal to the height of the foot bones above the soles in the built pose; change the leg
    // offsets and this has to change with them.
    grounder.SetFootHeight(0.08f);
    grounder.SetMaxStep(0.45f);
    parts.grounder = &grounder;
    // These links wait until here because the animator and grounder did not exist when the puppet
    // was built.
    physicsPuppet.SetAnimator(&animator);
    physicsPuppet.SetGrounder(&grounder);

    // --- the controller and what it drives -------------------------------------------------------
    auto& presenter = root.AddComponent<PlayerPresenter>();
    presenter._grounder = engine::Handle<engine::Grounder>(grounder);
    presenter._objPuppet = engine::Handle<GameObject>(puppet);
    presenter._animator = engine::Handle<engine::Animator>(animator);
    // Only the leg and head colliders are listed; the root's capsule is not among them.
    presenter._listCollider = {engine::Handle<engine::Collider>(parts.leg), engine::Handle<engine::Collider>(parts.head)};
    presenter._transTarget = engine::Handle<GameObject>(target);
    parts.presenter = &presenter;
    // The links back to the controller are set last, since both components were added before it
    // existed.
    parts.jumpEvent->_playerPresenter = engine::Handle<PlayerPresenter>(presenter);
    parts.headPresenter->_playerPresenter = engine::Handle<PlayerPresenter>(presenter);
    return parts;
}

} // namespace PEL::Presenter
