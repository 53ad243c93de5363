/*
 * Casts rays into small scenes and compares the collider, distance, point and normal that come
 * back with values worked out by hand. The first fixture lines boxes up along +z to test
 * filtering, ray length and hit order; later tests build a body of several parts and a row of
 * rounded solids. Tables of cases drive the larger tests, with an empty expected name standing for
 * a miss.
 */
#include <cmath>
#include <optional>
#include <string>

#include "tests/engine/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

/// Along +z from the origin: a box on the ignore-ray-cast layer 2 at z = 3, a trigger at z = 4, a
/// box at z = 5 and a box on layer 5 at z = 10 (all 1 deep).
class RaycastTest : public PhysicsScene {
protected:
    RaycastTest()
    {
        // With a depth of 1, the faces towards the origin lie half a unit before the centres: 2.5,
        // 3.5, 4.5 and 9.5.
        StaticBox("Ignored", {0, 0, 3}, {1, 1, 1}).gameObject().SetLayer(2);
        StaticBox("Sensor", {0, 0, 4}, {1, 1, 1}).SetTrigger(true);
        StaticBox("Near", {0, 0, 5}, {1, 1, 1});
        StaticBox("Far", {0, 0, 10}, {1, 1, 1}).gameObject().SetLayer(5);
        Steps(1);
    }
};

TEST_F(RaycastTest, MaskMaximumLengthTriggersAndNearestHit)
{
    struct Case {
        const char* name;
        glm::vec3 origin;
        glm::vec3 direction;
        float maxDistance;
        std::uint32_t mask;
        bool hitTriggers;
        // Empty when the ray must miss; the distance is then not looked at.
        std::optional<std::string> hit;
        float distance;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::uint32_t defaults = engine::kDefaultRaycastLayers;
    const Case cases[] = {
        {"default mask skips layer 2, triggers count", {0, 0, 0}, {0, 0, 1}, inf, defaults, true, "Sensor", 3.5f},
        {"without triggers", {0, 0, 0}, {0, 0, 1}, inf, defaults, false, "Near", 4.5f},
        {"too short", {0, 0, 0}, {0, 0, 1}, 3.4f, defaults, true, std::nullopt, 0},
        {"just long enough", {0, 0, 0}, {0, 0, 1}, 3.6f, defaults, true, "Sensor", 3.5f},
        {"every layer", {0, 0, 0}, {0, 0, 1}, inf, engine::kAllLayers, true, "Ignored", 2.5f},
        {"only layer 5", {0, 0, 0}, {0, 0, 1}, inf, 1u << 5, true, "Far", 9.5f},
        {"only layer 5, too short", {0, 0, 0}, {0, 0, 1}, 9.0f, 1u << 5, true, std::nullopt, 0},
        {"direction need not be unit", {0, 0, 0}, {0, 0, 10}, inf, defaults, true, "Sensor", 3.5f},
        {"from the far side", {0, 0, 20}, {0, 0, -1}, inf, defaults, true, "Far", 9.5f},
        {"missing to the side", {3, 0, 0}, {0, 0, 1}, inf, engine::kAllLayers, true, std::nullopt, 0},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, inf, defaults, true, std::nullopt, 0},
        {"zero length", {0, 0, 0}, {0, 0, 1}, 0.0f, defaults, true, std::nullopt, 0},
        {"non-finite origin", {NAN, 0, 0}, {0, 0, 1}, inf, defaults, true, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<engine::RaycastHit> hit = world.Raycast(c.origin, c.direction, c.maxDistance, c.mask, c.hitTriggers);
        // An assertion rather than an expectation, because the code below dereferences both
        // optionals. A mismatch ends the whole test, not just this case.
        ASSERT_EQ(hit.has_value(), c.hit.has_value());
        if (!hit) {
            continue;
        }
        EXPECT_EQ(hit->collider->gameObject().Name(), *c.hit);
        EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
        // Distance is measured in world units whatever the length of the direction: (0, 0, 10)
        // still gives 3.5, not 0.35. Misses have already been skipped, so the zero direction is
        // never normalized here.
        EXPECT_NEAR(glm::distance(hit->point, c.origin + glm::normalize(c.direction) * c.distance), 0.0f, 2e-3f);
        // These rays meet the box faces head on, so the normal points straight back along the ray.
        EXPECT_NEAR(glm::dot(hit->normal, -glm::normalize(c.direction)), 1.0f, 1e-3f);
        EXPECT_EQ(hit->rigidbody, nullptr);
    }
}

TEST_F(RaycastTest, RaycastAllListsEveryHitNearestFirst)
{
    // The default arguments leave out layer 2 but count the trigger, hence three hits and not
    // four. The nearest surface is at 3.5, so the ray of length 2 below finds nothing.
    const std::vector<engine::RaycastHit> hits = world.RaycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->gameObject().Name(), "Sensor");
    EXPECT_EQ(hits[1].collider->gameObject().Name(), "Near");
    EXPECT_EQ(hits[2].collider->gameObject().Name(), "Far");
    EXPECT_TRUE(world.RaycastAll({0, 0, 0}, {0, 0, 1}, 2.0f).empty());
}

TEST_F(RaycastTest, HitsThePartOfACompoundBodyItMeets)
{
    engine::GameObject& body = Object("Body", {0, 5, 0});
    auto& low = body.AddComponent<engine::SphereCollider>();
    // The position is local to the parent, which puts the arm at (2, 5, 0).
    engine::GameObject& arm = Object("Arm", {2, 0, 0}, &body.transform());
    auto& high = arm.AddComponent<engine::BoxCollider>();
    arm.SetLayer(7);
    auto& rigidbody = body.AddComponent<engine::Rigidbody>();
    // Kinematic, so gravity does not pull the body down during the step further below.
    rigidbody.SetKinematic(true);
    // No step has run since the body was built, so the query must already see its parts. Both tops
    // are at y = 5.5; the collider tells the parts apart while the rigidbody is the one they
    // share.
    for (auto [x, expected] : {std::pair{0.0f, static_cast<engine::Collider*>(&low)}, std::pair{2.0f, static_cast<engine::Collider*>(&high)}}) {
        auto hit = world.Raycast({x, 20, 0}, {0, -1, 0});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider, expected);
        EXPECT_EQ(hit->rigidbody, &rigidbody);
        EXPECT_NEAR(hit->point.y, 5.5f, 2e-3f);
    }
    // The arm's layer masked out: the ray passes it (and the sphere is not under it).
    EXPECT_FALSE(world.Raycast({2, 20, 0}, {0, -1, 0}, 100.0f, ~(1u << 7)));

    // Leaving out an object: the body with its parts, or one part of it; the ground below remains.
    StaticBox("Floor", {0, -1, 0}, {10, 1, 10});
    Steps(1);
    // A miss becomes the word "nothing", so a failed comparison prints a name instead of reading
    // an empty optional.
    const auto under = [&](float x, const engine::GameObject* ignored) {
        const auto hit = world.RaycastIgnoring({x, 20, 0}, {0, -1, 0}, 100.0f, engine::kAllLayers, false, ignored);
        return hit ? hit->collider->gameObject().Name() : std::string("nothing");
    };
    // Ignoring the parent also drops its child, so the ray at x = 2 reaches the floor. Ignoring
    // only the arm keeps the sphere at x = 0.
    EXPECT_EQ(under(0, &body), "Floor");
    EXPECT_EQ(under(2, &body), "Floor");
    EXPECT_EQ(under(2, &arm), "Floor");
    EXPECT_EQ(under(0, &arm), "Body");
    EXPECT_EQ(under(2, nullptr), "Arm");
}

/// A ray meets each kind of solid where its surface is: a sphere off its centre line, a capsule's
/// side and its cap, a box's rounded edge (its core grown by the 0.04 margin) and its flat face.
TEST_F(PhysicsScene, RaysMeetTheSurfaceOfEachSolid)
{
    // The solids stand 10 apart along x, so a vertical ray can meet only one of them. This test
    // uses the base fixture, without the row of boxes along z.
    Object("Ball", {20, 0, 0}).AddComponent<engine::SphereCollider>().SetRadius(0.5f);
    auto& capsule = Object("Pill", {30, 0, 0}).AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.5f);
    // The height includes the caps: the pill reaches from y = -1 to 1, and its straight side from
    // -0.5 to 0.5. A ray 0.3 off the axis meets the cap 0.4 above the cap's centre, at y = 0.9,
    // which is 4.1 below a start at y = 5.
    capsule.SetHeight(2.0f);
    capsule.SetDirection(1);
    StaticBox("Crate", {40, 0, 0}, {2, 2, 2});
    Steps(1);
    struct Case {
        const char* name;
        glm::vec3 origin;
        glm::vec3 direction;
        const char* hit;
        float distance;
        glm::vec3 normal;
    };
    // At x = 40.98 the ray is 0.02 outside the core, whose side is at 40.96. The rounding of
    // radius 0.04 is about 0.0346 high there, so the surface is at y = 0.9946 and the distance is
    // about 4.005. At the corner the ray is 0.035 out on both axes, about 0.0495 in all, which is
    // more than 0.04, so it misses.
    const float edge = std::sqrt(0.04f * 0.04f - 0.02f * 0.02f);
    const Case cases[] = {
        {"sphere off centre", {20.3f, 5, 0}, {0, -1, 0}, "Ball", 4.6f, {0.6f, 0.8f, 0}},
        {"capsule side", {25, 0.2f, 0}, {1, 0, 0}, "Pill", 4.5f, {-1, 0, 0}},
        {"capsule cap", {30.3f, 5, 0}, {0, -1, 0}, "Pill", 4.1f, {0.6f, 0.8f, 0}},
        {"capsule along its axis", {30, -5, 0}, {0, 1, 0}, "Pill", 4.0f, {0, -1, 0}},
        {"box face", {40.5f, 5, 0.5f}, {0, -1, 0}, "Crate", 4.0f, {0, 1, 0}},
        {"box rounded edge", {40.98f, 5, 0}, {0, -1, 0}, "Crate", 5.0f - (0.96f + edge), {0.5f, edge / 0.04f, 0}},
        {"slanted at a box face", {38.5f, 0.2f, -3}, {1, 0, 1}, "Crate", std::sqrt(2.0f) * 2.0f, {0, 0, -1}},
        // From inside: a hit where the ray starts when it heads in towards the core, none when out.
        {"inside a sphere, heading in", {20.2f, 0, 0}, {-1, 0, 0}, "Ball", 0.0f, {1, 0, 0}},
        {"inside a sphere, heading out", {20.2f, 0, 0}, {1, 0, 0}, "Pill", 9.3f, {-1, 0, 0}},
        {"inside a capsule, heading in", {30, 0.3f, 0.3f}, {0, 0, -1}, "Pill", 0.0f, {0, 0, 1}},
        {"inside a box's shell, heading in", {40.98f, 0, 0}, {-1, 0, 0}, "Crate", 0.0f, {1, 0, 0}},
        {"inside a box's core", {40.5f, 0, 0}, {0, 0, 1}, nullptr, 0, {}},
        {"inside a sphere's core", {20, 0, 0}, {0, 0, 1}, nullptr, 0, {}},
        {"past a box's corner", {40.995f, 5, 0.995f}, {0, -1, 0}, nullptr, 0, {}},
    };
    // A ray that starts inside the ball and heads out passes on to the pill, whose side is at x =
    // 29.5: 29.5 - 20.2 = 9.3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<engine::RaycastHit> hit = world.Raycast(c.origin, c.direction);
        ASSERT_EQ(hit.has_value(), c.hit != nullptr);
        if (!hit) {
            continue;
        }
        EXPECT_EQ(hit->collider->gameObject().Name(), c.hit);
        EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
        // Rows that expect a miss carry a zero normal, which cannot be normalized; they never get
        // this far.
        EXPECT_NEAR(glm::dot(hit->normal, glm::normalize(c.normal)), 1.0f, 1e-3f);
    }
}

} // namespace
} // namespace physics_test
