/*
 * Checks that what is set on collider and rigidbody components reaches the physics world, mostly
 * by casting a ray at a solid whose surface position is worked out by hand. Except for the test
 * that starts without a world, the tests use the PhysicsScene fixture, build objects with its
 * helpers and advance the simulation with Steps. Timing is part of what they pin down. Collider
 * setters, enabling and attaching are visible to the very next query, while moving a static
 * transform shows only after a step, so adding or dropping a Steps call can change what a test
 * proves.
 */
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/physics/PhysicsDump.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

using ColliderTest = PhysicsScene;

// Compares axis by axis with an absolute tolerance, so a failure shows which component is off. The
// checks are non-fatal and report lines in this helper, so loops rely on SCOPED_TRACE to tell
// which case failed.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(ColliderTest, CollidersFollowTheirLossyScale)
{
    struct Case {
        const char* name;
        glm::vec3 parentScale;
        glm::vec3 scale;
        // Each lambda spells out its reference return type. A deduced one would drop the reference
        // and return a component by value instead of the one living on the object.
        std::function<engine::Collider&(engine::GameObject&)> add;
        // Expected world-space size, after both the parent's and the object's scale.
        glm::vec3 boundsSize;
    };
    // The expected sizes follow from the default shapes. A capsule of radius 0.5 and height 2
    // along y, scaled by {2, 3, 1}, gets radius 0.5 * max(2, 1) = 1 and height 2 * 3 = 6, hence
    // {2, 6, 2}. Scaled by {2, 0.5, 2} its height would be 1, less than twice its radius of 1, so
    // it ends as a sphere 2 across.
    const Case cases[] = {
        {"box", {1, 1, 1}, {2, 3, 4}, [](engine::GameObject& o) -> engine::Collider& { return o.AddComponent<engine::BoxCollider>(); },
         {2, 3, 4}},
        {"box under a scaled parent", {2, 2, 2}, {1, 0.5f, 3}, [](engine::GameObject& o) -> engine::Collider& {
             auto& box = o.AddComponent<engine::BoxCollider>();
             // Size, own scale and parent scale multiply per axis: {1, 2, 1} * {1, 0.5, 3} * {2,
             // 2, 2} = {2, 2, 6}.
             box.SetSize({1, 2, 1});
             return box;
         },
         {2, 2, 6}},
        {"sphere takes the largest axis", {1, 1, 1}, {1, 3, 2}, [](engine::GameObject& o) -> engine::Collider& {
             // A sphere stays round under uneven scale: the largest factor, 3, applies to the
             // whole diameter of 1.
             return o.AddComponent<engine::SphereCollider>();
         },
         {3, 3, 3}},
        {"capsule: radius by the larger cross axis, height by its axis", {1, 1, 1}, {2, 3, 1},
         [](engine::GameObject& o) -> engine::Collider& { return o.AddComponent<engine::CapsuleCollider>(); },
         {2, 6, 2}},
        {"capsule squashed below two radii is a sphere", {1, 1, 1}, {2, 0.5f, 2},
         [](engine::GameObject& o) -> engine::Collider& { return o.AddComponent<engine::CapsuleCollider>(); },
         {2, 2, 2}},
    };
    // Objects from earlier cases stay in the scene, so each case gets its own place along x, 20
    // apart, where no other solid can meet its ray.
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject& parent = Object("Parent", {x, 10.0f, 0.0f});
        parent.transform().SetLocalScale(c.parentScale);
        // The child sits at its parent's origin, so the parent's scale cannot shift the expected
        // centre.
        engine::GameObject& object = Object("Scaled", {0, 0, 0}, &parent.transform());
        object.transform().SetLocalScale(c.scale);
        engine::Collider& collider = c.add(object);
        ExpectNear(collider.Bounds().Size(), c.boundsSize, 1e-5f);
        ExpectNear(collider.Bounds().Center(), {x, 10.0f, 0.0f}, 1e-5f);
        // The world agrees: a ray from above meets the top of the scaled solid.
        Steps(1);
        auto hit = world.Raycast({x, 30.0f, 0.0f}, {0, -1, 0}, 100.0f);
        // Fatal on purpose, since the lines below dereference the hit.
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider, &collider);
        // Half the height above the centre at y = 10; for the sphere case that is 10 + 1.5 = 11.5.
        // The tolerance is wider than for the bounds because this value comes from the world's ray
        // query.
        EXPECT_NEAR(hit->point.y, 10.0f + 0.5f * c.boundsSize.y, 2e-3f);
        x += 20.0f;
    }
}

TEST_F(ColliderTest, ScaleAndSizeChangesAtRunTimeReachTheWorld)
{
    engine::BoxCollider& box = StaticBox("Box", {0, 0, 0}, {1, 1, 1});
    Steps(1);
    // A scale change goes through the transform, so a step follows before the query. The unit box
    // is now 4 high with its top at 2.
    box.transform().SetLocalScale({1, 4, 1});
    Steps(1);
    EXPECT_NEAR(world.Raycast({0, 10, 0}, {0, -1, 0})->point.y, 2.0f, 2e-3f);
    // No step follows: a size change must be visible to the next ray. The top is at 0.5 * 4 / 2 =
    // 1.
    box.SetSize({1, 0.5f, 1});
    EXPECT_NEAR(world.Raycast({0, 10, 0}, {0, -1, 0})->point.y, 1.0f, 2e-3f);
    // The centre offset is in local units and is scaled too: the middle moves to 1 * 4 = 4, and
    // half the height of 2 puts the top at 5.
    box.SetCenter({0, 1, 0});
    EXPECT_NEAR(world.Raycast({0, 10, 0}, {0, -1, 0})->point.y, 5.0f, 2e-3f);
}

TEST_F(ColliderTest, StaticColliderFollowsItsTransformWhenCodeMovesIt)
{
    engine::BoxCollider& box = StaticBox("Box", {0, 0, 0}, {1, 1, 1});
    Steps(1);
    // Until the next step, queries still see the old pose, so the ray at x = 0 keeps hitting right
    // after this move.
    box.transform().SetPosition({5, 0, 0});
    EXPECT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0})) << "not synced before the step";
    Steps(1);
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}));
    EXPECT_TRUE(world.Raycast({5, 10, 0}, {0, -1, 0}));
}

// Statics are re-read only when their parent, its ancestors or an observed sibling changed; each
// way one of many static siblings can change must still reach the world at the next step.
TEST_F(ColliderTest, StaticSiblingsFollowEachKindOfChange)
{
    // Built afresh for each case, since the changes re-parent or destroy parts of it.
    struct Fixture {
        engine::GameObject* root;
        engine::GameObject* parent;
        std::vector<engine::BoxCollider*> boxes; ///< children of parent, at x = 0, 2, 4, 6
        engine::GameObject* other;               ///< another parent, at x = 100
    };
    struct Case {
        const char* name;
        std::function<void(Fixture&)> change;
        glm::vec3 expectedAt; ///< where box 1 is found after the change
    };
    const std::vector<Case> cases = {
        {"own move", [](Fixture& f) { f.boxes[1]->transform().SetLocalPosition({2, 10, 0}); },
         {2, 10, 0}},
        {"parent moved", [](Fixture& f) { f.parent->transform().SetLocalPosition({0, 20, 0}); },
         {2, 20, 0}},
        {"grandparent moved", [](Fixture& f) { f.root->transform().SetPosition({0, 30, 0}); },
         {2, 30, 0}},
        {"new parent",
         [](Fixture& f) { f.boxes[1]->transform().SetParent(&f.other->transform(), false); },
         {102, 0, 0}},
        {"new parent, then the old one destroyed and the box moved",
         [this](Fixture& f) {
             // Passing false keeps the local position, so the box at local x = 2 lands at 100 + 2
             // = 102.
             f.boxes[1]->transform().SetParent(&f.other->transform(), false);
             // Stepping here lets the world take in the new parent before the old one goes away,
             // so the later move depends on the box being followed under its new parent alone.
             Steps(1);
             // Takes the three remaining boxes with it; box 1 survives because it is no longer a
             // child.
             engine::Destroy(*f.parent);
             Steps(2);
             f.boxes[1]->transform().SetLocalPosition({2, 40, 0});
         },
         {102, 40, 0}},
        {"moved after many new siblings without colliders",
         [this](Fixture& f) {
             for (int i = 0; i < 20; ++i) {
                 Object("Plain", {50.0f + i, 0, 0}, &f.parent->transform());
                 // One step per added sibling, so the parent's list of children grows over many
                 // steps while box 1 is already in the world.
                 Steps(1);
             }
             f.boxes[1]->transform().SetLocalPosition({2, 50, 0});
         },
         {2, 50, 0}},
        {"moved after a sibling left for another parent",
         [this](Fixture& f) {
             // A different box leaves here; box 1 stays under the old parent and must still be
             // followed afterwards.
             f.boxes[0]->transform().SetParent(&f.other->transform(), false);
             Steps(1);
             f.boxes[1]->transform().SetLocalPosition({2, 60, 0});
         },
         {2, 60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.root = &Object("Root");
        f.parent = &Object("Parent", {0, 0, 0}, &f.root->transform());
        for (int i = 0; i < 4; ++i) {
            engine::GameObject& child = Object("Box", {2.0f * i, 0, 0}, &f.parent->transform());
            f.boxes.push_back(&child.AddComponent<engine::BoxCollider>());
        }
        f.other = &Object("Other", {100, 0, 0});
        // Lets the boxes enter the world first, so the case tests an update and not the first
        // registration.
        Steps(2);
        c.change(f);
        // A single step must be enough for every kind of change.
        Steps(1);
        // Starts 5 above the expected centre and ends 1 below it, so a box left at another height
        // is not mistaken for the moved one. The unit box's top is met after 4.5.
        const auto hit = world.Raycast(c.expectedAt + glm::vec3(0, 5, 0), {0, -1, 0}, 6.0f);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider, f.boxes[1]);
        // The siblings are 2 apart and 1 wide, so nothing else covers x = 2 once box 1 has left.
        if (c.expectedAt != glm::vec3(2, 0, 0)) {
            EXPECT_FALSE(world.Raycast({2, 5, 0}, {0, -1, 0}, 6.0f)) << "still found where it was";
        }
        // Both trees must go, as some cases leave boxes under the other parent. The step after it
        // clears the world for the next case, which reuses the same places.
        engine::Destroy(*f.root);
        engine::Destroy(*f.other);
        Steps(1);
    }
}

TEST_F(ColliderTest, StaticLayerChangeReachesTheWorld)
{
    engine::GameObject& parent = Object("Parent");
    std::vector<engine::BoxCollider*> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(&Object("Box", {2.0f * i, 0, 0}, &parent.transform()).AddComponent<engine::BoxCollider>());
    }
    // A static without a parent, so the layer change is tested both for a box among siblings and
    // for one at the root of the scene.
    auto& root = StaticBox("RootBox", {0, 0, 10}, {1, 1, 1});
    Steps(2);
    // Ray masks hold one bit per layer: layer 0 is 1 and layer 5 is 32.
    const std::uint32_t layer0 = 1u << 0;
    boxes[2]->gameObject().SetLayer(5);
    root.gameObject().SetLayer(5);
    Steps(1);
    EXPECT_FALSE(world.Raycast({4, 5, 0}, {0, -1, 0}, 6.0f, layer0));
    EXPECT_TRUE(world.Raycast({4, 5, 0}, {0, -1, 0}, 6.0f, 1u << 5));
    EXPECT_FALSE(world.Raycast({0, 5, 10}, {0, -1, 0}, 6.0f, layer0));
    EXPECT_TRUE(world.Raycast({0, 5, 10}, {0, -1, 0}, 6.0f, 1u << 5));
    EXPECT_TRUE(world.Raycast({2, 5, 0}, {0, -1, 0}, 6.0f, layer0)) << "a sibling kept its layer";
}

TEST_F(ColliderTest, ColliderAddedAtRunTimeJoinsTheExistingBody)
{
    // Without gravity the body drifts at a constant velocity, so any jump or change of speed can
    // only come from adding the collider.
    world.SetGravity({0, 0, 0});
    engine::Rigidbody& body = DynamicCube("Body", {0, 0, 0});
    body.SetVelocity({1, 0, 0});
    Steps(5);
    const glm::vec3 before = body.transform().Position();
    EXPECT_EQ(body.CenterOfMass(), glm::vec3(0.0f));

    engine::GameObject& extra = Object("Extra", {2, 0, 0}, &body.transform());
    auto& added = extra.AddComponent<engine::BoxCollider>();
    // The attachment, the counts and the ray below are checked without a step: the new part must
    // join at once.
    EXPECT_EQ(added.AttachedRigidbody(), &body);
    EXPECT_EQ(world.BodyCount(), 1u);
    EXPECT_EQ(world.ColliderCount(), 2u);
    // Two equal cubes: the centre of mass moves halfway, the object does not jump.
    ExpectNear(body.CenterOfMass(), {1, 0, 0}, 1e-5f);
    ExpectNear(body.transform().Position(), before, 1e-6f);
    // Relative to the body's drifted position, because the new part sits 2 along x from wherever
    // the body is now.
    auto hit = world.Raycast(before + glm::vec3(2, 5, 0), {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &added);
    EXPECT_EQ(hit->rigidbody, &body);

    // Both parts move together with the body.
    Steps(10);
    ExpectNear(extra.transform().Position() - body.transform().Position(), {2, 0, 0}, 1e-4f);
    // Moving the centre of mass must not change the body's velocity.
    EXPECT_NEAR(body.Velocity().x, 1.0f, 1e-4f);
}

TEST_F(ColliderTest, ManyPartsAddedOneByOneKeepTheCentreOfMassRight)
{
    world.SetGravity({0, 0, 0});
    engine::GameObject& stroke = Object("Stroke", {0, 0, 0});
    engine::Rigidbody& body = stroke.AddComponent<engine::Rigidbody>();
    constexpr int kParts = 400;
    for (int i = 0; i < kParts; ++i) {
        auto& capsule = stroke.AddComponent<engine::CapsuleCollider>();
        // These setters run after the capsule is on the body, so each part is resized and moved
        // while attached, and the centre of mass has to follow every edit.
        capsule.SetRadius(0.1f);
        capsule.SetHeight(0.5f);
        capsule.SetDirection(0);
        capsule.SetCenter({0.1f * static_cast<float>(i), 0, 0});
        // Steps at i = 0, 50, ... 350, so parts join both between steps and in long runs without
        // one.
        if (i % 50 == 0) {
            Steps(1);
        }
    }
    EXPECT_EQ(world.ColliderCount(), static_cast<std::size_t>(kParts));
    // The mean of centres 0 to 39.9, equal parts spaced 0.1: 0.1 * 399 / 2 = 19.95. The tight
    // tolerance would show rounding error piling up over 400 additions.
    EXPECT_NEAR(body.CenterOfMass().x, 0.1f * (kParts - 1) / 2.0f, 1e-3f);
    EXPECT_NEAR(body.CenterOfMass().y, 0.0f, 1e-5f);
    // Exact equality: shifting the centre of mass must not move the object at all.
    EXPECT_EQ(stroke.transform().Position(), glm::vec3(0.0f));
    // Aims at the last capsule, centred at x = 39.9 and lying along x, so its top is one radius
    // up, at 0.1.
    auto hit = world.Raycast({39.9f, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.1f, 2e-3f);
}

TEST_F(ColliderTest, BodyAddedLaterTakesTheCollidersAlreadyThere)
{
    engine::GameObject& root = Object("Root", {0, 5, 0});
    auto& own = root.AddComponent<engine::BoxCollider>();
    engine::GameObject& child = Object("Child", {0, 1, 0}, &root.transform());
    auto& childCollider = child.AddComponent<engine::SphereCollider>();
    // Gives both colliders time to live as statics before the body claims them.
    Steps(2);
    EXPECT_EQ(root.transform().Position().y, 5.0f) << "static colliders do not fall";
    auto& body = root.AddComponent<engine::Rigidbody>();
    EXPECT_EQ(own.AttachedRigidbody(), &body);
    EXPECT_EQ(childCollider.AttachedRigidbody(), &body);
    // Still two: the colliders move over to the body and leave no static copies behind.
    EXPECT_EQ(world.ColliderCount(), 2u);
    Steps(20);
    EXPECT_LT(root.transform().Position().y, 4.5f);
    ExpectNear(child.transform().Position() - root.transform().Position(), {0, 1, 0}, 1e-4f);
}

TEST_F(ColliderTest, RemovingTheBodyLeavesStaticColliders)
{
    Ground();
    engine::GameObject& table = Object("Table", {0, 3, 0});
    auto& top = table.AddComponent<engine::BoxCollider>();
    top.SetSize({4, 0.2f, 4});
    engine::GameObject& leg = Object("Leg", {0, -0.5f, 0}, &table.transform());
    auto& legCollider = leg.AddComponent<engine::BoxCollider>();
    legCollider.SetSize({0.2f, 1.0f, 0.2f});
    auto& body = table.AddComponent<engine::Rigidbody>();
    // Kinematic, so the table does not fall while it has a body and its height can be compared
    // exactly later.
    body.SetKinematic(true);
    Steps(5);
    engine::Destroy(body);
    Steps(1);
    EXPECT_EQ(top.AttachedRigidbody(), nullptr);
    EXPECT_EQ(legCollider.AttachedRigidbody(), nullptr);
    EXPECT_EQ(world.BodyCount(), 0u);
    // The ground, the table top and the leg.
    EXPECT_EQ(world.ColliderCount(), 3u);

    // The table stays where it was and holds a ball dropped on it.
    engine::GameObject& ball = Object("Ball", {1.5f, 6, 0});
    ball.AddComponent<engine::SphereCollider>();
    ball.AddComponent<engine::Rigidbody>();
    Steps(150);
    EXPECT_EQ(table.transform().Position().y, 3.0f);
    // The top's upper face is at 3 + 0.2 / 2 = 3.1, and the ball's radius adds 0.5.
    EXPECT_NEAR(ball.transform().Position().y, 3.1f + 0.5f, 0.03f);
    // At y = 2.7 the ray passes under the table top, whose lower face is at 2.9, and meets the
    // leg, which spans 2.0 to 3.0.
    auto hit = world.Raycast({0, 2.7f, 5}, {0, 0, -1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &legCollider);
    EXPECT_EQ(hit->rigidbody, nullptr);
}

TEST_F(ColliderTest, DisabledColliderLeavesTheWorldAndComesBack)
{
    engine::BoxCollider& box = StaticBox("Box", {0, 0, 0}, {1, 1, 1});
    // Disabling and enabling both take effect without a step, in the collider count as well as in
    // ray queries.
    box.SetEnabled(false);
    EXPECT_EQ(world.ColliderCount(), 0u);
    EXPECT_FALSE(world.Raycast({0, 5, 0}, {0, -1, 0}));
    box.SetEnabled(true);
    EXPECT_TRUE(world.Raycast({0, 5, 0}, {0, -1, 0}));
    // Deactivating the whole object must remove the collider just as disabling the component does.
    box.gameObject().SetActive(false);
    EXPECT_EQ(world.ColliderCount(), 0u);
}

TEST_F(ColliderTest, PrimitiveCollidersHaveTheStandardSizes)
{
    struct Case {
        engine::PrimitiveType type;
        std::string_view kind;
        glm::vec3 bounds;
    };
    const Case cases[] = {
        {engine::PrimitiveType::Cube, "BoxCollider", {1, 1, 1}},
        {engine::PrimitiveType::Sphere, "SphereCollider", {1, 1, 1}},
        {engine::PrimitiveType::Capsule, "CapsuleCollider", {1, 2, 1}},
        {engine::PrimitiveType::Cylinder, "CapsuleCollider", {1, 2, 1}},
    };
    for (const Case& c : cases) {
        engine::Collider& collider = engine::AddPrimitiveCollider(Object("Primitive"), c.type);
        EXPECT_EQ(collider.KindName(), c.kind);
        ExpectNear(collider.Bounds().Size(), c.bounds, 1e-6f);
    }
    // The cast to a reference throws if the collider is of another kind, so the test fails here
    // before any value is read.
    auto& capsule = dynamic_cast<engine::CapsuleCollider&>(
        engine::AddPrimitiveCollider(Object("Cylinder"), engine::PrimitiveType::Cylinder));
    EXPECT_EQ(capsule.Radius(), 0.5f);
    EXPECT_EQ(capsule.Height(), 2.0f);
    // Direction 1 is the y axis, which fits the bounds of {1, 2, 1} above.
    EXPECT_EQ(capsule.Direction(), 1);
}

TEST_F(ColliderTest, DumpDescribesCollidersAndBodies)
{
    engine::GameObject& object = Object("Thing", {1, 2, 3});
    object.SetTag("Line");
    object.SetLayer(3);
    auto& capsule = object.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.25f);
    capsule.SetHeight(1.5f);
    capsule.SetDirection(2);
    capsule.SetMaterial({0.2f, 0.7f});
    auto& body = object.AddComponent<engine::Rigidbody>();
    body.SetMass(3.0f);
    body.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    body.SetDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);

    const nlohmann::json collider = *engine::DumpPhysicsComponent(capsule);
    EXPECT_EQ(collider["kind"], "CapsuleCollider");
    EXPECT_EQ(collider["radius"], 0.25f);
    EXPECT_EQ(collider["height"], 1.5f);
    EXPECT_EQ(collider["direction"], 2);
    EXPECT_EQ(collider["tag"], "Line");
    EXPECT_EQ(collider["layer"], 3);
    EXPECT_EQ(collider["trigger"], false);
    // Both sides widen the same float to double, so they match exactly. A plain 0.7 would not
    // equal the stored value.
    EXPECT_EQ(collider["material"]["bounciness"], 0.7f);
    EXPECT_EQ(collider["position"], nlohmann::json::array({1.0f, 2.0f, 3.0f}));
    // The body is identified by its object's name.
    EXPECT_EQ(collider["attachedRigidbody"], "Thing");

    const nlohmann::json dumped = *engine::DumpPhysicsComponent(body);
    EXPECT_EQ(dumped["mass"], 3.0f);
    EXPECT_EQ(dumped["kinematic"], false);
    // Enums are dumped as their numeric values, here 16 + 32 + 64 for the three rotation axes.
    // Renumbering an enum therefore changes the dump.
    EXPECT_EQ(dumped["constraints"], 112);
    EXPECT_EQ(dumped["collisionDetectionMode"], 2);
    EXPECT_EQ(dumped["sleeping"], false);
    EXPECT_TRUE(dumped.contains("velocity"));
    // A component that is neither a collider nor a body yields an empty result.
    EXPECT_FALSE(engine::DumpPhysicsComponent(object.AddComponent<ContactRecorder>()));
}

TEST_F(ColliderTest, BadDimensionsAreRefusedAndLogged)
{
    test::LogCapture log;
    engine::GameObject& object = Object("Bad");
    auto& sphere = object.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(-1.0f);
    sphere.SetRadius(NAN);
    auto& capsule = object.AddComponent<engine::CapsuleCollider>();
    capsule.SetDirection(3);
    capsule.SetHeight(INFINITY);
    auto& box = object.AddComponent<engine::BoxCollider>();
    box.SetSize({1, NAN, 1});
    box.SetCenter({INFINITY, 0, 0});
    box.SetMaterial({-0.5f, 0.0f});
    // One error for each refused call: two radii, a direction, a height, a size, a centre and a
    // material.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 7u);
    EXPECT_EQ(sphere.Radius(), 0.5f);
    EXPECT_EQ(capsule.Direction(), 1);
    EXPECT_EQ(capsule.Height(), 2.0f);
    // One bad component refuses the whole vector, so the previous size stays in full.
    EXPECT_EQ(box.Size(), glm::vec3(1.0f));
    EXPECT_EQ(box.Center(), glm::vec3(0.0f));
    EXPECT_EQ(box.Material().friction, 0.6f);
    // A zero size still makes a valid (tiny) solid.
    box.SetSize({0, 0, 0});
    // Surviving these steps is the check: the zero-sized box has to be usable in the simulation.
    Steps(2);
}

/// Components made before any world wait for one, and outlive the world they were in.
TEST(PhysicsWithoutWorld, CollidersAndBodiesWaitForAWorldAndOutliveIt)
{
    // Uses the bare scene context, because the PhysicsScene fixture already comes with a world.
    test::SceneTestContext context;
    engine::Scene& scene = context.CreateScene();
    ASSERT_EQ(engine::PhysicsWorld::Current(), nullptr);
    engine::GameObject& ground = scene.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({10, 1, 10});
    engine::GameObject& cube = scene.CreateObject("Cube");
    cube.transform().SetPosition({0, 2, 0});
    cube.AddComponent<engine::BoxCollider>();
    auto& body = cube.AddComponent<engine::Rigidbody>();
    body.AddForce({0, 100, 0}, engine::ForceMode::Impulse); // nothing to push yet
    context.Step(10);
    // With no world nothing applies gravity, so the height stays exactly as set.
    EXPECT_EQ(cube.transform().Position().y, 2.0f);
    EXPECT_FALSE(body.IsSimulated());

    auto world = std::make_unique<engine::PhysicsWorld>();
    // The engine gets a plain pointer while the unique_ptr here keeps ownership. By the next line
    // the waiting body and both colliders must have been taken in, without a step.
    context.engine.SetPhysics(world.get());
    EXPECT_EQ(world->BodyCount(), 1u);
    EXPECT_EQ(world->ColliderCount(), 2u);
    context.StepSeconds(3.0);
    // The ground's top is at -0.5 + 0.5 = 0, so the cube rests with its centre half a unit up.
    EXPECT_NEAR(cube.transform().Position().y, 0.5f, 0.02f);

    // The world goes first, while its components still exist. It has to unregister itself from the
    // engine and let go of them, so that the steps and the destruction below do not reach into a
    // dead world.
    world.reset();
    EXPECT_EQ(context.engine.Physics(), nullptr);
    EXPECT_FALSE(body.IsSimulated());
    context.Step(10);
    engine::Destroy(cube);
    context.Step(1);
}

/// Colliders that come to rest with the same centre (a stroke doubled back over itself, parts
/// stacked in one place) give the resting tree leaves it cannot split by position: rebuilding
/// that tree must still end (it once recursed until the stack ran out).
TEST_F(ColliderTest, ManyRestingCollidersWithOneCentreKeepTheWorldStepping)
{
    constexpr int kCount = 40;
    for (int i = 0; i < kCount; ++i) {
        StaticBox("Part" + std::to_string(i), {1.0f, 2.0f, 3.0f}, {1.0f, 1.0f, 1.0f});
    }
    // The boxes have to come to rest and the tree be rebuilt within these steps; a rebuild that
    // does not end would fail here.
    Steps(5);
    // Every box must still be in the tree as its own entry, although all 40 share one place.
    EXPECT_EQ(world.RaycastAll({1.0f, 10.0f, 3.0f}, {0.0f, -1.0f, 0.0f}, 20.0f).size(), static_cast<std::size_t>(kCount));
}

} // namespace
} // namespace physics_test
