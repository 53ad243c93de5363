#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

namespace physics_test {

/// Counts the contact callbacks its object receives and keeps what they carried.
class ContactRecorder : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override
    {
        collisions.push_back(collision);
        if (onCollision) {
            onCollision(collision);
        }
    }
    void OnTriggerEnter(engine::Collider& other) override
    {
        triggers.push_back(&other);
        if (onTrigger) {
            onTrigger(other);
        }
    }

    std::vector<engine::Collision> collisions;
    std::vector<engine::Collider*> triggers;
    std::function<void(const engine::Collision&)> onCollision;
    std::function<void(engine::Collider&)> onTrigger;
};

/// A headless engine with a physics world stepped by its frame loop, and builders for the usual
/// objects. Fixed steps are 0.02 s; frames are 1/60 s.
class PhysicsScene : public ::testing::Test {
protected:
    PhysicsScene() : scene(context.CreateScene()) { context.engine.SetPhysics(&world); }

    engine::GameObject& Object(const std::string& name, const glm::vec3& position = glm::vec3(0.0f),
                               engine::Transform* parent = nullptr)
    {
        engine::GameObject& object = scene.CreateObject(name, parent);
        if (parent) {
            object.transform().SetLocalPosition(position);
        } else {
            object.transform().SetPosition(position);
        }
        return object;
    }

    /// A static box.
    engine::BoxCollider& StaticBox(const std::string& name, const glm::vec3& position, const glm::vec3& size)
    {
        auto& box = Object(name, position).AddComponent<engine::BoxCollider>();
        box.SetSize(size);
        return box;
    }

    /// A 20 x 1 x 20 floor whose top is at y = 0.
    engine::BoxCollider& Ground() { return StaticBox("Ground", {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f}); }

    /// A dynamic unit cube.
    engine::Rigidbody& DynamicCube(const std::string& name, const glm::vec3& position)
    {
        engine::GameObject& object = Object(name, position);
        object.AddComponent<engine::BoxCollider>();
        return object.AddComponent<engine::Rigidbody>();
    }

    /// Runs whole physics steps (frames of 0.02 s).
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            context.engine.RunFrame(0.02);
        }
    }

    test::SceneTestContext context;
    engine::PhysicsWorld world;
    engine::Scene& scene;
};

} // namespace physics_test
