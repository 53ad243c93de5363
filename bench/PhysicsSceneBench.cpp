// The physics of the game scene stepped two ways: through our physics layer (scene objects with
// colliders and bodies, PhysicsWorld::Step and the contact dispatch, as the frame loop runs them)
// and the same bodies in raw Bullet, as a plain Bullet program would set them up. scripts/bench
// counts the instructions of StepScene under callgrind for both, in the same run, and reports
// their ratio.
//
//   physics_scene_bench --layer|--raw [--steps N]
//   -> {"mode": "layer", "steps": 350, "contacts": 12}
//
// The scene: a ground box, a lava trigger box below it, a finished round tube of 60 points (one
// capsule per segment, radius 0.25, children of one body of mass 100 that turns only about z and
// stays in the drawing plane, swept against thin colliders) and the character (a capsule, the
// "leg" box and the head sphere on one body of mass 1 with its rotation frozen and z fixed),
// dropped onto the tube.

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/loop/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

constexpr int kStrokePoints = 60;
constexpr float kTubeRadius = 0.25f;
constexpr float kStep = 0.02f;
const glm::vec3 kGravity{0.0f, -30.0f, 0.0f};

/// The i-th point of the stroke: a shallow arc 0.15 apart, as a finger draws it.
glm::vec3 StrokePoint(int i)
{
    const float x = -4.4f + 0.15f * static_cast<float>(i);
    return {x, 1.0f + 0.3f * std::sin(x * 0.7f), 0.0f};
}

// --- raw Bullet -----------------------------------------------------------------------------------

struct RawScene {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btCollisionObject* lava = nullptr;

    btRigidBody& AddBody(std::unique_ptr<btCompoundShape> compound, float mass, const btTransform& pose)
    {
        // Children around the centre of mass, as Bullet wants a compound body.
        std::vector<btScalar> masses(static_cast<std::size_t>(compound->getNumChildShapes()),
                                     mass / static_cast<btScalar>(compound->getNumChildShapes()));
        btTransform principal;
        btVector3 inertia;
        compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            compound->updateChildTransform(i, principal.inverse() * compound->getChildTransform(i), false);
        }
        compound->recalculateLocalAabb();
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setCenterOfMassTransform(pose * principal);
        btRigidBody& ref = *body;
        world.addRigidBody(body.get());
        shapes.push_back(std::move(compound));
        objects.push_back(std::move(body));
        return ref;
    }

    void AddStatic(std::unique_ptr<btCollisionShape> shape, const btVector3& at, bool trigger)
    {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        if (trigger) {
            object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            lava = object.get();
        }
        world.addCollisionObject(object.get());
        shapes.push_back(std::move(shape));
        objects.push_back(std::move(object));
    }

    RawScene()
    {
        world.setGravity(btVector3(kGravity.x, kGravity.y, kGravity.z));
        AddStatic(std::make_unique<btBoxShape>(btVector3(10.0f, 0.5f, 2.0f)), btVector3(0, -0.5f, 0), false);
        AddStatic(std::make_unique<btBoxShape>(btVector3(10.0f, 2.0f, 2.0f)), btVector3(0, -2.6f, 0), true);

        // The tube: one capsule (or sphere, for segments shorter than its diameter) per segment.
        auto tube = std::make_unique<btCompoundShape>(true);
        for (int i = 1; i < kStrokePoints; ++i) {
            const glm::vec3 a = StrokePoint(i - 1);
            const glm::vec3 b = StrokePoint(i);
            const float length = std::hypot(b.x - a.x, b.y - a.y);
            const float heading = std::atan2(b.y - a.y, b.x - a.x);
            std::unique_ptr<btCollisionShape> shape;
            if (length > 2.0f * kTubeRadius) {
                shape = std::make_unique<btCapsuleShape>(kTubeRadius, length - 2.0f * kTubeRadius);
            } else {
                shape = std::make_unique<btSphereShape>(kTubeRadius);
            }
            const btTransform local(btQuaternion(btVector3(0, 0, 1), heading - SIMD_HALF_PI),
                                    btVector3(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.0f));
            tube->addChildShape(local, shape.get());
            shapes.push_back(std::move(shape));
        }
        btRigidBody& tubeBody = AddBody(std::move(tube), 100.0f, btTransform::getIdentity());
        tubeBody.setLinearFactor(btVector3(1, 1, 0));
        tubeBody.setAngularFactor(btVector3(0, 0, 1));
        tubeBody.setCcdMotionThreshold(0.5f * kTubeRadius);
        tubeBody.setCcdSweptSphereRadius(0.4f * kTubeRadius);

        // The character: capsule, leg box and head sphere on one body.
        auto character = std::make_unique<btCompoundShape>(true);
        auto capsule = std::make_unique<btCapsuleShape>(0.3f, 1.0f);
        auto leg = std::make_unique<btBoxShape>(btVector3(0.22f, 0.3f, 0.15f));
        auto head = std::make_unique<btSphereShape>(0.21f);
        character->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.8f, 0)), capsule.get());
        character->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0)), leg.get());
        character->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.88f, 0)), head.get());
        shapes.push_back(std::move(capsule));
        shapes.push_back(std::move(leg));
        shapes.push_back(std::move(head));
        btRigidBody& player =
            AddBody(std::move(character), 1.0f, btTransform(btQuaternion::getIdentity(), btVector3(-1.0f, 4.0f, 0)));
        player.setLinearFactor(btVector3(1, 1, 0));
        player.setAngularFactor(btVector3(0, 0, 0));
        player.setCcdMotionThreshold(0.15f);
        player.setCcdSweptSphereRadius(0.12f);
    }

    /// One fixed step, then the contacts a game reads: every touching manifold, the lava's included.
    int Step()
    {
        world.stepSimulation(kStep, 0, kStep);
        int touching = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            for (int p = 0; p < manifold->getNumContacts(); ++p) {
                if (manifold->getContactPoint(p).getDistance() <= 0.0f) {
                    ++touching;
                    break;
                }
            }
        }
        return touching;
    }
};

// --- our physics layer ----------------------------------------------------------------------------

struct LayerScene {
    engine::Engine engine;
    engine::PhysicsWorld world;

    LayerScene()
    {
        engine.SetPhysics(&world);
        world.SetGravity(kGravity);
        engine::Scene& scene = engine.Scenes().CreateScene("Physics");

        engine::GameObject& ground = scene.CreateObject("Ground");
        ground.SetTag("Ground");
        ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
        ground.AddComponent<engine::BoxCollider>().SetSize({20.0f, 1.0f, 4.0f});

        engine::GameObject& lava = scene.CreateObject("Magma");
        lava.transform().SetPosition({0.0f, -2.6f, 0.0f});
        auto& lavaBox = lava.AddComponent<engine::BoxCollider>();
        lavaBox.SetSize({20.0f, 4.0f, 4.0f});
        lavaBox.SetTrigger(true);

        // The tube as the drawer leaves it: a segment object per pair of points under the drawn
        // object, then the body.
        engine::GameObject& drawn = scene.CreateObject("DrawMesh");
        drawn.SetTag("Line");
        drawn.SetLayer(3);
        for (int i = 1; i < kStrokePoints; ++i) {
            const glm::vec3 a = StrokePoint(i - 1);
            const glm::vec3 b = StrokePoint(i);
            const float length = std::hypot(b.x - a.x, b.y - a.y);
            const float heading = std::atan2(b.y - a.y, b.x - a.x) * 57.29578f;
            engine::GameObject& segment = scene.CreateObject("Cylinder", &drawn.transform());
            segment.SetTag("Line");
            segment.transform().SetLocalPosition({0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.0f});
            segment.transform().SetEulerAngles({0.0f, 0.0f, heading - 90.0f});
            auto& capsule = segment.AddComponent<engine::CapsuleCollider>();
            capsule.SetRadius(kTubeRadius);
            capsule.SetHeight(length);
        }
        auto& tubeBody = drawn.AddComponent<engine::Rigidbody>();
        tubeBody.SetMass(100.0f);
        tubeBody.SetDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);
        tubeBody.SetConstraints(56);

        engine::GameObject& player = scene.CreateObject("Player");
        player.SetTag("Player");
        player.transform().SetPosition({-1.0f, 4.0f, 0.0f});
        auto& capsule = player.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.6f);
        capsule.SetCenter({0.0f, 0.8f, 0.0f});
        engine::GameObject& leg = scene.CreateObject("leg", &player.transform());
        leg.SetTag("Player");
        leg.transform().SetLocalPosition({0.0f, 0.3f, 0.0f});
        leg.AddComponent<engine::BoxCollider>().SetSize({0.44f, 0.6f, 0.3f});
        engine::GameObject& head = scene.CreateObject("HeadCollider", &player.transform());
        head.SetTag("Player");
        head.transform().SetLocalPosition({0.0f, 1.88f, 0.0f});
        head.AddComponent<engine::SphereCollider>().SetRadius(0.21f);
        auto& body = player.AddComponent<engine::Rigidbody>();
        body.SetMass(1.0f);
        body.SetConstraints(engine::RigidbodyConstraints::FreezeRotation |
                            engine::RigidbodyConstraints::FreezePositionZ);
        body.SetDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
    }

    ~LayerScene()
    {
        engine.Shutdown();
        engine.SetPhysics(nullptr);
    }

    /// One fixed step as the frame loop runs it: the step, then the collision and trigger callbacks.
    int Step()
    {
        world.Step(kStep);
        world.DispatchContacts();
        return 0;
    }
};

/// The counted part: `steps` fixed steps. Not inlined, so callgrind can count exactly this.
template <class Scene>
__attribute__((noinline)) int StepScene(Scene& scene, int steps)
{
    int contacts = 0;
    for (int i = 0; i < steps; ++i) {
        contacts += scene.Step();
    }
    return contacts;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode;
    int steps = 350; // 7 s of play
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--layer") == 0 || std::strcmp(argv[i], "--raw") == 0) {
            mode = argv[i] + 2;
        } else if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc) {
            steps = std::atoi(argv[++i]);
        } else {
            mode.clear();
            break;
        }
    }
    if (mode.empty() || steps <= 0) {
        std::fprintf(stderr, "usage: physics_scene_bench --layer|--raw [--steps N]\n");
        return 2;
    }
    int contacts = 0;
    if (mode == "raw") {
        RawScene scene;
        contacts = StepScene(scene, steps);
    } else {
        LayerScene scene;
        // Colliders join the world on the first frame's sync, as in the game; that is set-up.
        scene.world.SyncTransforms();
        contacts = StepScene(scene, steps);
        std::fprintf(stderr, "layer: %zu bodies, %zu colliders\n", scene.world.BodyCount(), scene.world.ColliderCount());
    }
    std::printf("{\"mode\": \"%s\", \"steps\": %d, \"contacts\": %d}\n", mode.c_str(), steps, contacts);
    return 0;
}
