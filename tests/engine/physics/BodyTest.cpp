/*
 * Puts bodies into a physics world, runs it and checks where they end up, how fast they move and
 * how they turn. Each test builds its objects through the PhysicsScene fixture and advances with
 * Steps at 0.02 s a step, so 50 steps are one second. Objects assembled by hand get their
 * colliders before their Rigidbody. Several tests switch gravity off so that only the push or spin
 * under test shows in the result.
 */
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

using engine::CollisionDetectionMode;
using engine::ForceMode;
namespace Constraints = engine::RigidbodyConstraints;

using BodyTest = PhysicsScene;

// The cube's centre comes to rest half a side above the ground's top, at 0.5. Falling 2.5 units
// takes about 0.7 s, so the 3 s of 150 steps leave ample time to settle. The close limits on x and
// z require it to land without sliding away.
TEST_F(BodyTest, FallsAndComesToRestOnABox)
{
    Ground();
    engine::Rigidbody& cube = DynamicCube("Cube", {0.3f, 3.0f, -0.2f});
    Steps(150);
    const glm::vec3 position = cube.transform().Position();
    EXPECT_NEAR(position.y, 0.5f, 0.02f);
    EXPECT_NEAR(position.x, 0.3f, 0.01f);
    EXPECT_NEAR(position.z, -0.2f, 0.01f);
    EXPECT_LT(glm::length(cube.Velocity()), 0.05f);
    // Resting bodies fall asleep and stay where they are.
    Steps(150);
    EXPECT_TRUE(cube.IsSleeping());
    EXPECT_NEAR(cube.transform().Position().y, 0.5f, 0.02f);
}

/// Spheres and capsules on a box (their contacts are worked out from the solids' cores): each
/// comes to rest touching the top, lying or standing, and one started deep inside the box is
/// pushed out of it.
TEST_F(BodyTest, RoundSolidsComeToRestOnABox)
{
    Ground();
    struct Case {
        const char* name;
        int kind; // 0 sphere, 1 capsule lying along x, 2 capsule standing
        float startY;
        float restY;
    };
    // The rest height is the distance from the centre to the lowest point: the radius for the
    // sphere and the lying capsule, and half the height for the standing one, whose height of 2
    // includes the round ends. The last sphere spans -0.8 to 0.2 at the start, so its centre is
    // below the top face, and it must still come out through the top.
    const Case cases[] = {
        {"sphere", 0, 2.0f, 0.5f},
        {"lying capsule", 1, 2.0f, 0.25f},
        {"standing capsule", 2, 2.0f, 1.0f},
        {"sphere started deep inside the box", 0, -0.3f, 0.5f},
    };
    std::vector<engine::Rigidbody*> bodies;
    float x = -8.0f;
    for (const Case& c : cases) {
        engine::GameObject& object = Object(c.name, {x, c.startY, 0.0f});
        // Four units apart, so the bodies never touch each other; the lying capsule reaches only 1
        // unit to each side.
        x += 4.0f;
        if (c.kind == 0) {
            object.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
        } else {
            auto& capsule = object.AddComponent<engine::CapsuleCollider>();
            capsule.SetRadius(0.25f);
            capsule.SetHeight(2.0f);
            // Direction 0 is the x axis and 1 the y axis.
            capsule.SetDirection(c.kind == 1 ? 0 : 1);
        }
        auto& body = object.AddComponent<engine::Rigidbody>();
        if (c.kind == 2) {
            // A capsule balanced on its round end could tip over, so its rotation is frozen to
            // keep it standing.
            body.SetConstraints(Constraints::FreezeRotation);
        }
        bodies.push_back(&body);
    }
    Steps(200);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_NEAR(bodies[i]->transform().Position().y, cases[i].restY, 0.03f);
        EXPECT_LT(glm::length(bodies[i]->Velocity()), 0.05f);
    }
}

TEST_F(BodyTest, BodyWithoutCollidersFallsFreely)
{
    engine::Rigidbody& body = Object("Empty", {0.0f, 10.0f, 0.0f}).AddComponent<engine::Rigidbody>();
    Steps(50); // 1 s
    // The exact fall is 4.905 units in one second. A fall summed in steps can differ from that by
    // about 9.81 × 1 × 0.02 / 2 = 0.098, hence the wide tolerance. Speed grows evenly with time,
    // so the check below can be much tighter.
    EXPECT_NEAR(body.transform().Position().y, 10.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(body.Velocity().y, -9.81f, 0.01f);
}

TEST_F(BodyTest, GravityIsGlobalAndBodiesCanIgnoreIt)
{
    EXPECT_EQ(world.Gravity(), glm::vec3(0.0f, -9.81f, 0.0f));
    world.SetGravity({0.0f, -30.0f, 0.0f});
    engine::Rigidbody& pulled = DynamicCube("Pulled", {0.0f, 10.0f, 0.0f});
    engine::Rigidbody& floating = DynamicCube("Floating", {5.0f, 10.0f, 0.0f});
    floating.SetUseGravity(false);
    // 25 steps are 0.5 s, and 30 × 0.5 gives the speed of 15. The floating cube is compared
    // exactly, because nothing may move it at all.
    Steps(25);
    EXPECT_NEAR(pulled.Velocity().y, -15.0f, 0.01f);
    EXPECT_EQ(floating.transform().Position().y, 10.0f);

    test::LogCapture log;
    // One bad component refuses the whole vector: the previous gravity stays in place and a single
    // error is logged.
    world.SetGravity({0.0f, NAN, 0.0f});
    EXPECT_EQ(world.Gravity(), glm::vec3(0.0f, -30.0f, 0.0f));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

/// Three equal capsules at x = 1, 2 and 6 of their object: the centre of mass is at x = 3.
engine::Rigidbody& CapsuleRake(PhysicsScene& test, engine::GameObject& root)
{
    for (float x : {1.0f, 2.0f, 6.0f}) {
        engine::GameObject& part = root.GetScene().CreateObject("Capsule", &root.transform());
        part.transform().SetLocalPosition({x, 0.0f, 0.0f});
        auto& capsule = part.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.25f);
        capsule.SetHeight(2.0f);
    }
    (void)test;
    // The body sits on the root while the capsules are on its children, so it has to gather
    // colliders from below itself. It is added last, when all three are in place.
    return root.AddComponent<engine::Rigidbody>();
}

TEST_F(BodyTest, CompoundOfCapsulesTurnsAboutItsCentreOfMass)
{
    world.SetGravity({0.0f, 0.0f, 0.0f});
    engine::GameObject& root = Object("Rake", {0.0f, 5.0f, 0.0f});
    engine::Rigidbody& body = CapsuleRake(*this, root);
    // Drag would slow the spin, and the turn would fall short of a quarter.
    body.SetAngularDrag(0.0f);
    EXPECT_NEAR(glm::distance(body.CenterOfMass(), glm::vec3(3.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(body.WorldCenterOfMass(), glm::vec3(3.0f, 5.0f, 0.0f)), 0.0f, 1e-4f);

    body.SetAngularVelocity({0.0f, 0.0f, glm::half_pi<float>()}); // a quarter turn a second
    Steps(50);
    // The centre of mass stays put; the object's origin swings round it by a quarter turn.
    EXPECT_NEAR(glm::distance(body.WorldCenterOfMass(), glm::vec3(3.0f, 5.0f, 0.0f)), 0.0f, 1e-3f);
    // The origin starts 3 units left of the centre of mass. Turning the offset (-3, 0) by 90
    // degrees about z gives (0, -3), so the origin moves from (0, 5) to (3, 2).
    const glm::vec3 origin = root.transform().Position();
    EXPECT_NEAR(origin.x, 3.0f, 0.01f);
    EXPECT_NEAR(origin.y, 2.0f, 0.01f);
    // Velocity is that of the centre of mass, which is why it stays zero while the origin swings
    // round.
    EXPECT_NEAR(glm::length(body.Velocity()), 0.0f, 1e-4f);
}

// The same impulse is given to two equal bodies, once through the centre of mass and once 3 units
// to its left. The point of attack decides the spin but not the linear speed, so both must rise
// equally fast.
TEST_F(BodyTest, ImpulseAtTheCentreOfMassPushesAndOffItTurns)
{
    world.SetGravity({0.0f, 0.0f, 0.0f});
    engine::Rigidbody& centred = CapsuleRake(*this, Object("Centred", {0.0f, 0.0f, 0.0f}));
    engine::Rigidbody& offset = CapsuleRake(*this, Object("Offset", {0.0f, 10.0f, 0.0f}));
    centred.AddForceAtPosition({0.0f, 1.0f, 0.0f}, centred.WorldCenterOfMass(), ForceMode::Impulse);
    offset.AddForceAtPosition({0.0f, 1.0f, 0.0f}, offset.transform().Position(), ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(glm::length(centred.AngularVelocity()), 0.0f, 1e-5f);
    EXPECT_GT(centred.Velocity().y, 0.0f);
    // Pushed up at its origin (left of the centre of mass): it turns clockwise about z.
    EXPECT_LT(offset.AngularVelocity().z, -0.01f);
    EXPECT_NEAR(offset.Velocity().y, centred.Velocity().y, 1e-4f);
}

TEST_F(BodyTest, FrozenAxesStayFrozenUnderImpulses)
{
    struct Case {
        int constraints;
        const char* name;
    };
    const Case cases[] = {
        {Constraints::FreezePositionX, "position x"},
        {Constraints::FreezePositionY, "position y"},
        {Constraints::FreezePositionZ | Constraints::FreezeRotationX, "position z, rotation x"},
        {Constraints::FreezeRotation, "rotation"},
        {Constraints::FreezePositionX | Constraints::FreezePositionY | Constraints::FreezeRotationZ, "x, y, rotation z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Rigidbody& body = DynamicCube(c.name, {0.0f, 20.0f, 0.0f});
        body.SetConstraints(c.constraints);
        const glm::vec3 start = body.transform().Position();
        const glm::quat startRotation = body.transform().Rotation();
        for (int i = 0; i < 20; ++i) {
            // The push and the torque together load every axis, so each frozen one has something
            // to resist. The offset (0.4, 0.3, 0.2) crossed with the push gives a turning impulse
            // of (-2.2, 2.2, 1.1); adding (1, -2, 1.5) leaves (-1.2, 0.2, 2.6), with no axis
            // cancelled out.
            body.AddForceAtPosition({3.0f, 5.0f, -4.0f}, body.transform().Position() + glm::vec3(0.4f, 0.3f, 0.2f),
                                    ForceMode::Impulse);
            body.AddTorque({1.0f, -2.0f, 1.5f}, ForceMode::Impulse);
            Steps(1);
        }
        const glm::vec3 end = body.transform().Position();
        const glm::quat endRotation = body.transform().Rotation();
        for (int axis = 0; axis < 3; ++axis) {
            // Shifting the x flag by the axis number works only while the x, y and z flags are
            // neighbouring bits in that order. The rotation flags below are read the same way.
            const bool frozen = (c.constraints & (Constraints::FreezePositionX << axis)) != 0;
            if (frozen) {
                // A frozen axis must not drift at all, so the comparison is exact. Free axes must
                // have moved, or a body that is stuck altogether would pass.
                EXPECT_EQ(end[axis], start[axis]) << "position axis " << axis;
            } else {
                EXPECT_NE(end[axis], start[axis]) << "position axis " << axis;
            }
        }
        if ((c.constraints & Constraints::FreezeRotation) == Constraints::FreezeRotation) {
            // A quaternion and its negative describe the same rotation, so the sign of the dot
            // product is dropped; 1 means the orientation has not changed.
            EXPECT_NEAR(glm::abs(glm::dot(endRotation, startRotation)), 1.0f, 1e-6f);
        }
        const glm::vec3 spin = body.AngularVelocity();
        for (int axis = 0; axis < 3; ++axis) {
            if ((c.constraints & (Constraints::FreezeRotationX << axis)) != 0) {
                EXPECT_EQ(spin[axis], 0.0f) << "rotation axis " << axis;
            }
        }
        // Every case starts at the same spot, so the old body is destroyed and a step is run
        // before the next one is made.
        engine::Destroy(body.gameObject());
        Steps(1);
    }
}

// Each of the six calls is refused with one error and leaves the earlier value in place, here the
// starting ones: mass 1, no constraints, no velocity and no drag.
TEST_F(BodyTest, BadSettingsAreRefusedAndLogged)
{
    engine::Rigidbody& body = DynamicCube("Cube", {0.0f, 2.0f, 0.0f});
    test::LogCapture log;
    body.SetMass(0.0f);
    body.SetMass(-1.0f);
    body.SetConstraints(1);
    body.SetVelocity({INFINITY, 0.0f, 0.0f});
    body.AddForce({NAN, 0.0f, 0.0f});
    body.SetDrag(-2.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 6u);
    EXPECT_EQ(body.Mass(), 1.0f);
    EXPECT_EQ(body.Constraints(), 0);
    EXPECT_EQ(body.Velocity(), glm::vec3(0.0f));
    EXPECT_EQ(body.Drag(), 0.0f);
}

TEST_F(BodyTest, ForceModesScaleByMassAsTheyShould)
{
    world.SetGravity({0.0f, 0.0f, 0.0f});
    struct Case {
        ForceMode mode;
        float expectedSpeed; // for a push of 4 on a body of mass 2, after one step of 0.02 s
    };
    // Force and Impulse divide by the mass, and Force and Acceleration are multiplied by the step.
    // A push of 4 on mass 2 therefore gives speeds of 0.04, 0.08, 2 and 4.
    const Case cases[] = {
        {ForceMode::Force, 4.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 4.0f * 0.02f},
        {ForceMode::Impulse, 4.0f / 2.0f},
        {ForceMode::VelocityChange, 4.0f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        engine::Rigidbody& body = DynamicCube("Pushed", {x, 0.0f, 0.0f});
        x += 3.0f;
        body.SetMass(2.0f);
        body.AddForce({0.0f, 0.0f, 4.0f}, c.mode);
        Steps(1);
        EXPECT_NEAR(body.Velocity().z, c.expectedSpeed, 1e-5f) << static_cast<int>(c.mode);
    }
}

TEST_F(BodyTest, KinematicBodyPushesDynamicBodies)
{
    Ground();
    engine::Rigidbody& pusher = DynamicCube("Pusher", {-3.0f, 0.5f, 0.0f});
    pusher.SetKinematic(true);
    engine::Rigidbody& crate = DynamicCube("Crate", {0.0f, 0.5f, 0.0f});
    Steps(20);
    // Shows that the crate has settled untouched, so any later movement comes from the pusher.
    ASSERT_NEAR(crate.transform().Position().x, 0.0f, 0.01f);
    // The pusher slides +x at 2 units a second for 2 s.
    for (int i = 0; i < 100; ++i) {
        pusher.MovePosition(pusher.transform().Position() + glm::vec3(0.04f, 0.0f, 0.0f));
        Steps(1);
    }
    // 100 moves of 0.04 take the pusher from -3 to exactly 1: a kinematic body is not held back by
    // the crate. The crate's centre has to stay about one cube width ahead, near 2, and the limit
    // of 1.5 leaves some slack.
    EXPECT_NEAR(pusher.transform().Position().x, 1.0f, 1e-3f);
    EXPECT_GT(crate.transform().Position().x, 1.5f);
}

// Ten steps at 1 unit a second cover 0.2 units. After the jump the body goes on from 5 to 5.2, so
// the 4.8 units it was moved by must not be turned into speed.
TEST_F(BodyTest, MovingATransformByCodeTeleportsTheBody)
{
    world.SetGravity({0.0f, 0.0f, 0.0f});
    engine::Rigidbody& body = DynamicCube("Cube", {0.0f, 0.0f, 0.0f});
    body.SetVelocity({1.0f, 0.0f, 0.0f});
    Steps(10);
    EXPECT_NEAR(body.transform().Position().x, 0.2f, 1e-4f);
    body.transform().SetPosition({5.0f, 1.0f, 0.0f});
    Steps(10);
    // Teleported, and still moving as before.
    EXPECT_NEAR(body.transform().Position().x, 5.2f, 1e-4f);
    EXPECT_NEAR(body.transform().Position().y, 1.0f, 1e-5f);
}

// Becoming kinematic clears the velocity gained in the first 0.2 s, so the second fall starts from
// rest. In 0.4 s it covers about 0.5 × 9.81 × 0.16 = 0.78 units, more than the 0.5 that is
// required.
TEST_F(BodyTest, SwitchingToKinematicStopsAndBackToDynamicFallsAgain)
{
    engine::Rigidbody& body = DynamicCube("Cube", {0.0f, 10.0f, 0.0f});
    Steps(10);
    body.SetKinematic(true);
    const float heldAt = body.transform().Position().y;
    Steps(20);
    EXPECT_EQ(body.transform().Position().y, heldAt);
    EXPECT_EQ(body.Velocity(), glm::vec3(0.0f));
    body.SetKinematic(false);
    Steps(20);
    EXPECT_LT(body.transform().Position().y, heldAt - 0.5f);
}

/// A small sphere at 150 units a second towards a box 0.05 thick: 3 units a step.
TEST_F(BodyTest, ContinuousDetectionStopsAFastSmallBodyAtAThinBox)
{
    world.SetGravity({0.0f, 0.0f, 0.0f});
    StaticBox("Wall", {0.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 0.05f});
    struct Case {
        CollisionDetectionMode mode;
        bool stopped;
    };
    const Case cases[] = {
        {CollisionDetectionMode::Discrete, false}, // the control: it tunnels
        {CollisionDetectionMode::Continuous, true},
        {CollisionDetectionMode::ContinuousDynamic, true},
        {CollisionDetectionMode::ContinuousSpeculative, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The start is chosen so that no step ends at the wall: z goes -10.1, -7.1, -4.1, -1.1,
        // 1.9, while the ball touches only within 0.075 of the centre. Discrete detection
        // therefore sees no contact, and the ball is at 19.9 after ten steps. The other modes have
        // to look along the path between two positions.
        engine::GameObject& ball = Object("Ball", {0.0f, 0.0f, -10.1f});
        ball.AddComponent<engine::SphereCollider>().SetRadius(0.05f);
        auto& body = ball.AddComponent<engine::Rigidbody>();
        body.SetDetectionMode(c.mode);
        body.SetVelocity({0.0f, 0.0f, 150.0f});
        Steps(10);
        const float z = ball.transform().Position().z;
        if (c.stopped) {
            // Being anywhere in front of the wall's centre is enough; the ball may rest there or
            // bounce back.
            EXPECT_LT(z, 0.0f);
        } else {
            EXPECT_GT(z, 5.0f);
        }
        engine::Destroy(ball);
        Steps(1);
    }
}

// The same flight with a body made of two colliders, to show that the check along the path also
// covers compounds. The start, speed and radius match the single ball, so the discrete control
// again passes the wall without a contact.
TEST_F(BodyTest, ContinuousDetectionAlsoStopsAFastCompoundBody)
{
    world.SetGravity({0.0f, 0.0f, 0.0f});
    StaticBox("Wall", {0.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 0.05f});
    for (const auto mode : {CollisionDetectionMode::Discrete, CollisionDetectionMode::Continuous}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Two small capsules side by side.
        engine::GameObject& pair = Object("Pair", {0.0f, 0.0f, -10.1f});
        for (float x : {-0.1f, 0.1f}) {
            auto& part = pair.AddComponent<engine::CapsuleCollider>();
            part.SetRadius(0.05f);
            part.SetHeight(0.3f);
            // Both capsules belong to one object, so their own centres set them apart and no child
            // objects are needed.
            part.SetCenter({x, 0.0f, 0.0f});
        }
        auto& body = pair.AddComponent<engine::Rigidbody>();
        body.SetDetectionMode(mode);
        body.SetVelocity({0.0f, 0.0f, 150.0f});
        Steps(10);
        const float z = pair.transform().Position().z;
        if (mode == CollisionDetectionMode::Discrete) {
            EXPECT_GT(z, 5.0f);
        } else {
            EXPECT_LT(z, 0.0f);
        }
        engine::Destroy(pair);
        Steps(1);
    }
}

} // namespace
} // namespace physics_test
