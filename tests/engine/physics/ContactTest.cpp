#include <algorithm>
#include <string>
#include <utility>

#include "engine/scene/SceneManager.h"
#include "tests/engine/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

using ContactTest = PhysicsScene;

TEST_F(ContactTest, TriggerReportsEachEntryOnce)
{
    engine::BoxCollider& zone = StaticBox("Zone", {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    zone.SetTrigger(true);
    auto& zoneLog = zone.gameObject().AddComponent<ContactRecorder>();

    engine::GameObject& visitor = Object("Visitor", {-5.0f, 0.0f, 0.0f});
    auto& sphere = visitor.AddComponent<engine::SphereCollider>();
    auto& body = visitor.AddComponent<engine::Rigidbody>();
    body.SetKinematic(true);
    auto& visitorLog = visitor.AddComponent<ContactRecorder>();

    auto moveTo = [&](float x, int steps) {
        const float from = visitor.transform().Position().x;
        for (int i = 1; i <= steps; ++i) {
            body.MovePosition({from + (x - from) * static_cast<float>(i) / static_cast<float>(steps), 0.0f, 0.0f});
            Steps(1);
        }
    };
    moveTo(0.0f, 20);   // in, and staying inside for a while
    Steps(30);
    ASSERT_EQ(zoneLog.triggers.size(), 1u);
    EXPECT_EQ(zoneLog.triggers[0], &sphere);
    ASSERT_EQ(visitorLog.triggers.size(), 1u);
    EXPECT_EQ(visitorLog.triggers[0], &zone);
    EXPECT_TRUE(zoneLog.collisions.empty());

    moveTo(5.0f, 20);   // out
    moveTo(0.5f, 20);   // and in again
    EXPECT_EQ(zoneLog.triggers.size(), 2u);
    EXPECT_EQ(visitorLog.triggers.size(), 2u);
}

TEST_F(ContactTest, RisingTriggerEntersEachPartOfACompoundOnceWhenTheSurfacesMeet)
{
    // The lava and a drawn line: a kinematic body's box trigger rises through a kinematic body of
    // five spheres (radius 0.2, bottoms at y = -0.2).
    engine::GameObject& line = Object("Line");
    std::vector<engine::SphereCollider*> parts;
    for (int i = 0; i < 5; ++i) {
        engine::GameObject& part = Object("Part" + std::to_string(i), {-1.0f + 0.5f * static_cast<float>(i), 0.0f, 0.0f},
                                          &line.transform());
        parts.push_back(&part.AddComponent<engine::SphereCollider>());
        parts.back()->SetRadius(0.2f);
    }
    line.AddComponent<engine::Rigidbody>().SetKinematic(true);
    auto& lineLog = line.AddComponent<ContactRecorder>();

    engine::GameObject& lava = Object("Lava", {0.0f, -2.0f, 0.0f});
    lava.AddComponent<engine::BoxCollider>().SetSize({4.0f, 2.0f, 2.0f});
    lava.GetComponent<engine::BoxCollider>()->SetTrigger(true);
    auto& lavaBody = lava.AddComponent<engine::Rigidbody>();
    lavaBody.SetKinematic(true);
    auto& lavaLog = lava.AddComponent<ContactRecorder>();
    Steps(1);
    // Top of the lava at `top`; a body's trigger is placed after the step that moved the body,
    // so each move is given a second step.
    auto riseTo = [&](float top) {
        lavaBody.MovePosition({0.0f, top - 1.0f, 0.0f});
        Steps(2);
    };
    for (float top = -1.0f; top <= -0.25f; top += 0.05f) {
        riseTo(top);
    }
    riseTo(-0.25f);
    EXPECT_TRUE(lavaLog.triggers.empty()) << "0.05 below the spheres: no overlap yet";
    riseTo(-0.15f);
    EXPECT_EQ(lavaLog.triggers.size(), 5u);
    EXPECT_EQ(lineLog.triggers.size(), 5u) << "the body's object hears of each of its parts";
    for (engine::SphereCollider* part : parts) {
        EXPECT_EQ(std::count(lavaLog.triggers.begin(), lavaLog.triggers.end(), part), 1) << part->gameObject().Name();
    }
    // Deep inside, for a while: nothing new; a part taken out while inside is safe.
    riseTo(1.5f);
    Steps(30);
    parts[2]->SetEnabled(false);
    Steps(5);
    EXPECT_EQ(lavaLog.triggers.size(), 5u);
    // Down and out, and up again: the four parts left enter again.
    riseTo(-2.0f);
    Steps(2);
    riseTo(1.5f);
    EXPECT_EQ(lavaLog.triggers.size(), 9u);
    EXPECT_TRUE(lavaLog.collisions.empty());
}

TEST_F(ContactTest, TriggerEntersOnlyOnceTheSurfacesOverlap)
{
    // A static trigger and a kinematic body's solid 0.01 into it or 0.01 short of it, for each kind
    // of pair (the sphere pairs are measured directly, the others by GJK).
    enum class Solid { Box, Sphere, Capsule };
    struct Case {
        const char* name;
        Solid trigger;
        Solid visitor;
        float gap; ///< between the surfaces along x
    };
    const Case cases[] = {
        {"sphere into a box face", Solid::Box, Solid::Sphere, -0.01f},
        {"sphere short of a box face", Solid::Box, Solid::Sphere, 0.01f},
        {"sphere into a sphere", Solid::Sphere, Solid::Sphere, -0.01f},
        {"sphere short of a sphere", Solid::Sphere, Solid::Sphere, 0.01f},
        {"sphere into a capsule's side", Solid::Capsule, Solid::Sphere, -0.01f},
        {"sphere short of a capsule's side", Solid::Capsule, Solid::Sphere, 0.01f},
        {"box into a sphere", Solid::Sphere, Solid::Box, -0.01f},
        {"box short of a sphere", Solid::Sphere, Solid::Box, 0.01f},
        {"capsule into a box", Solid::Box, Solid::Capsule, -0.01f},
        {"capsule short of a box", Solid::Box, Solid::Capsule, 0.01f},
        {"box into a box", Solid::Box, Solid::Box, -0.01f},
        {"box short of a box", Solid::Box, Solid::Box, 0.01f},
    };
    // Every solid is 1 across in x: a unit box, a sphere of radius 0.5, an upright capsule of
    // radius 0.5 and height 3.
    auto add = [](engine::GameObject& object, Solid solid) -> engine::Collider& {
        switch (solid) {
        case Solid::Box: return object.AddComponent<engine::BoxCollider>();
        case Solid::Sphere: return object.AddComponent<engine::SphereCollider>();
        case Solid::Capsule: {
            auto& capsule = object.AddComponent<engine::CapsuleCollider>();
            capsule.SetRadius(0.5f);
            capsule.SetHeight(3.0f);
            return capsule;
        }
        }
        return object.AddComponent<engine::BoxCollider>();
    };
    std::vector<ContactRecorder*> logs;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const float x = 10.0f * static_cast<float>(i);
        engine::GameObject& zone = Object(std::string("Zone ") + cases[i].name, {x, 0.0f, 0.0f});
        add(zone, cases[i].trigger).SetTrigger(true);
        logs.push_back(&zone.AddComponent<ContactRecorder>());
        engine::GameObject& visitor = Object(std::string("Visitor ") + cases[i].name, {x + 1.0f + cases[i].gap, 0.0f, 0.0f});
        add(visitor, cases[i].visitor);
        visitor.AddComponent<engine::Rigidbody>().SetKinematic(true);
    }
    Steps(3);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(logs[i]->triggers.size(), cases[i].gap < 0.0f ? 1u : 0u) << cases[i].name;
    }
}

TEST_F(ContactTest, SleepingBodyInsideAStaticTriggerEntersOnce)
{
    // A cube settles on the floor inside a static trigger and falls asleep; waking it (a push)
    // while it is still inside is no new entry.
    Ground();
    engine::BoxCollider& zone = StaticBox("Zone", {0.0f, 1.0f, 0.0f}, {4.0f, 2.0f, 4.0f});
    zone.SetTrigger(true);
    auto& zoneLog = zone.gameObject().AddComponent<ContactRecorder>();
    engine::Rigidbody& cube = DynamicCube("Cube", {0.0f, 0.5f, 0.0f});
    Steps(200);
    ASSERT_TRUE(cube.IsSleeping());
    EXPECT_EQ(zoneLog.triggers.size(), 1u);
    cube.AddForce({0.5f, 0.0f, 0.0f}, engine::ForceMode::VelocityChange);
    Steps(20);
    EXPECT_EQ(zoneLog.triggers.size(), 1u);
}

TEST_F(ContactTest, TriggerOnAMovingBodyFollowsIt)
{
    // A sensor child on a falling body meets a static box the body itself never touches.
    StaticBox("Post", {3.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    engine::GameObject& carrier = Object("Carrier", {0.0f, 6.0f, 0.0f});
    carrier.AddComponent<engine::SphereCollider>();
    auto& carrierLog = carrier.AddComponent<ContactRecorder>();
    engine::GameObject& sensor = Object("Sensor", {3.0f, 0.0f, 0.0f}, &carrier.transform());
    sensor.AddComponent<engine::BoxCollider>().SetTrigger(true);
    auto& sensorLog = sensor.AddComponent<ContactRecorder>();
    carrier.AddComponent<engine::Rigidbody>();
    Steps(60);
    EXPECT_EQ(sensorLog.triggers.size(), 1u);
    EXPECT_EQ(carrierLog.triggers.size(), 1u);
    EXPECT_TRUE(carrierLog.collisions.empty());
}

TEST_F(ContactTest, CollisionEnterReachesTheBodyObjectAndTheChildColliderObjectOnce)
{
    engine::BoxCollider& ground = Ground();
    auto& groundLog = ground.gameObject().AddComponent<ContactRecorder>();

    // The body's own object has a collider too; only the child's touches the ground.
    engine::GameObject& parent = Object("Parent", {0.0f, 3.0f, 0.0f});
    parent.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    auto& parentLog = parent.AddComponent<ContactRecorder>();
    engine::GameObject& foot = Object("Foot", {0.0f, -1.0f, 0.0f}, &parent.transform());
    auto& footCollider = foot.AddComponent<engine::BoxCollider>();
    footCollider.SetSize({2.0f, 0.5f, 2.0f});
    auto& footLog = foot.AddComponent<ContactRecorder>();
    engine::Rigidbody& body = parent.AddComponent<engine::Rigidbody>();
    ASSERT_EQ(footCollider.AttachedRigidbody(), &body);

    Steps(120);
    ASSERT_EQ(footLog.collisions.size(), 1u);
    ASSERT_EQ(parentLog.collisions.size(), 1u);
    ASSERT_EQ(groundLog.collisions.size(), 1u);

    const engine::Collision& seenByParent = parentLog.collisions[0];
    EXPECT_EQ(seenByParent.thisCollider, &footCollider);
    EXPECT_EQ(seenByParent.collider, &ground);
    EXPECT_EQ(seenByParent.rigidbody, nullptr);
    EXPECT_EQ(seenByParent.gameObject, &ground.gameObject());
    ASSERT_FALSE(seenByParent.contacts.empty());
    // The ground pushes the foot up; the foot came down.
    EXPECT_GT(seenByParent.contacts[0].normal.y, 0.9f);
    EXPECT_LT(seenByParent.relativeVelocity.y, -1.0f);

    const engine::Collision& seenByGround = groundLog.collisions[0];
    EXPECT_EQ(seenByGround.thisCollider, &ground);
    EXPECT_EQ(seenByGround.collider, &footCollider);
    EXPECT_EQ(seenByGround.rigidbody, &body);
    EXPECT_EQ(seenByGround.gameObject, &foot);
    EXPECT_LT(seenByGround.contacts[0].normal.y, -0.9f);
    EXPECT_GT(seenByGround.relativeVelocity.y, 1.0f);
}

TEST_F(ContactTest, ColliderOnTheBodyObjectIsReportedOncePerContact)
{
    Ground();
    engine::Rigidbody& cube = DynamicCube("Cube", {0.0f, 2.0f, 0.0f});
    auto& log = cube.gameObject().AddComponent<ContactRecorder>();
    Steps(100);
    EXPECT_EQ(log.collisions.size(), 1u);
}

TEST_F(ContactTest, StaticAndKinematicContactsAreNotCollisions)
{
    engine::BoxCollider& ground = Ground();
    auto& groundLog = ground.gameObject().AddComponent<ContactRecorder>();
    engine::Rigidbody& slab = DynamicCube("Slab", {0.0f, 0.4f, 0.0f});
    slab.SetKinematic(true);
    Steps(20);
    EXPECT_TRUE(groundLog.collisions.empty());
}

TEST_F(ContactTest, AContactThatStartsToCountIsReportedOnce)
{
    // A sphere (the character's head) hangs kinematic inside a box (a drawn segment) for a while,
    // where nothing is reported; then one side turns dynamic, and the contact is new to both.
    enum class Change { HeadTurnsDynamic, BoxGetsADynamicBody, KinematicBoxTurnsDynamic };
    struct Case {
        const char* name;
        Change change;
    };
    const Case cases[] = {
        {"the head's body turns dynamic inside a static box", Change::HeadTurnsDynamic},
        {"the static box gets a dynamic body", Change::BoxGetsADynamicBody},
        {"the box's kinematic body turns dynamic", Change::KinematicBoxTurnsDynamic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::BoxCollider& box = StaticBox("Segment", {0.0f, 0.0f, 0.0f}, {2.0f, 0.4f, 2.0f});
        auto& boxLog = box.gameObject().AddComponent<ContactRecorder>();
        engine::Rigidbody* boxBody = nullptr;
        if (c.change == Change::KinematicBoxTurnsDynamic) {
            boxBody = &box.gameObject().AddComponent<engine::Rigidbody>();
            boxBody->SetKinematic(true);
        }
        engine::GameObject& head = Object("Head", {0.0f, 0.3f, 0.0f});
        head.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
        auto& headBody = head.AddComponent<engine::Rigidbody>();
        headBody.SetKinematic(true);
        auto& headLog = head.AddComponent<ContactRecorder>();
        Steps(10);
        EXPECT_TRUE(boxLog.collisions.empty());
        EXPECT_TRUE(headLog.collisions.empty());

        switch (c.change) {
        case Change::HeadTurnsDynamic:
            headBody.SetKinematic(false);
            break;
        case Change::BoxGetsADynamicBody:
            box.gameObject().AddComponent<engine::Rigidbody>();
            break;
        case Change::KinematicBoxTurnsDynamic:
            boxBody->SetKinematic(false);
            break;
        }
        Steps(10);
        EXPECT_EQ(boxLog.collisions.size(), 1u);
        EXPECT_EQ(headLog.collisions.size(), 1u);

        engine::Destroy(box.gameObject());
        engine::Destroy(head);
        Steps(1);
    }
}

TEST_F(ContactTest, RemovingAColliderMidContactIsSafe)
{
    const engine::Handle<engine::BoxCollider> ground(Ground());
    engine::Rigidbody& cube = DynamicCube("Cube", {0.0f, 1.0f, 0.0f});
    auto& log = cube.gameObject().AddComponent<ContactRecorder>();
    // On the first touch the ground goes away and another box is added under the cube, deeper down.
    bool removed = false;
    log.onCollision = [&](const engine::Collision& collision) {
        if (std::exchange(removed, true)) {
            return;
        }
        collision.collider->SetEnabled(false);
        engine::Destroy(collision.collider->gameObject());
        StaticBox("Lower", {0.0f, -5.5f, 0.0f}, {20.0f, 1.0f, 20.0f});
    };
    Steps(60);
    ASSERT_GE(log.collisions.size(), 1u);
    EXPECT_FALSE(ground);
    Steps(120);
    // Fell off the removed ground onto the lower box.
    EXPECT_NEAR(cube.transform().Position().y, -4.5f, 0.05f);
    EXPECT_EQ(log.collisions.size(), 2u);
}

TEST_F(ContactTest, DestroyingBothSidesInTheCallbackIsSafe)
{
    Ground();
    engine::Rigidbody& a = DynamicCube("A", {0.0f, 1.0f, 0.0f});
    engine::Rigidbody& b = DynamicCube("B", {3.0f, 1.0f, 0.0f});
    int calls = 0;
    for (engine::Rigidbody* body : {&a, &b}) {
        auto& log = body->gameObject().AddComponent<ContactRecorder>();
        log.onCollision = [&, body](const engine::Collision& collision) {
            ++calls;
            engine::Destroy(body->gameObject());
            collision.collider->SetEnabled(false);
        };
    }
    Steps(80);
    EXPECT_GE(calls, 1);
    EXPECT_EQ(world.BodyCount(), 0u);
}

TEST_F(ContactTest, LayersThatDoNotCollidePassThrough)
{
    world.SetLayersCollide(8, 9, false);
    engine::BoxCollider& ground = Ground();
    ground.gameObject().SetLayer(9);
    engine::Rigidbody& ghost = DynamicCube("Ghost", {0.0f, 2.0f, 0.0f});
    ghost.gameObject().SetLayer(8);
    engine::Rigidbody& solid = DynamicCube("Solid", {3.0f, 2.0f, 0.0f});
    auto& ghostLog = ghost.gameObject().AddComponent<ContactRecorder>();
    Steps(60);
    EXPECT_LT(ghost.transform().Position().y, -2.0f);
    EXPECT_NEAR(solid.transform().Position().y, 0.5f, 0.02f);
    EXPECT_TRUE(ghostLog.collisions.empty());

    // A layer change at run time takes effect at the next step.
    solid.gameObject().SetLayer(8);
    Steps(60);
    EXPECT_LT(solid.transform().Position().y, -2.0f);
}

TEST_F(ContactTest, PartsOfOneCompoundFilterByTheirOwnLayers)
{
    world.SetLayersCollide(8, 0, false);
    Ground();
    // A body whose own part is on layer 8 (passes the ground) and a child part on layer 0.
    engine::GameObject& root = Object("Root", {0.0f, 2.0f, 0.0f});
    root.SetLayer(8);
    root.AddComponent<engine::BoxCollider>().SetSize({1.0f, 3.0f, 1.0f});
    engine::GameObject& arm = Object("Arm", {2.0f, 0.0f, 0.0f}, &root.transform());
    arm.AddComponent<engine::BoxCollider>();
    root.AddComponent<engine::Rigidbody>().SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    Steps(100);
    // It rests on the arm (bottom at y = 0), its tall part sunk into the ground.
    EXPECT_NEAR(arm.transform().Position().y, 0.5f, 0.03f);
}

TEST_F(ContactTest, ACallbackMayAddCollidersToTheTouchingBody)
{
    Ground();
    engine::Rigidbody& cube = DynamicCube("Cube", {0.0f, 1.0f, 0.0f});
    auto& log = cube.gameObject().AddComponent<ContactRecorder>();
    log.onCollision = [&](const engine::Collision&) {
        engine::GameObject& extra = scene.CreateObject("Extra", &cube.transform());
        extra.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        extra.AddComponent<engine::BoxCollider>();
    };
    Steps(60);
    EXPECT_EQ(log.collisions.size(), 1u);
    EXPECT_EQ(world.ColliderCount(), 3u);
    EXPECT_NEAR(cube.transform().Position().y, 0.5f, 0.03f);
}

} // namespace
} // namespace physics_test
