// What makes a drawn object solid: segment colliders, the finished stroke's body, DrawMesh::Stop.

#include <glm/gtc/epsilon.hpp>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/drawing/DrawMesh.h"
#include "game/drawing/TestGround.h"
#include "tests/game/drawing/DrawingTestScene.h"

namespace drawing_test {
namespace {

using PEL::Presenter::DrawMesh;
using DrawnBody = DrawingScene;

// Takes direct children only, in child order, so segments[i] in the tests below is the i-th
// collider piece of the stroke. The pointers are borrowed from the scene.
std::vector<engine::GameObject*> Segments(engine::GameObject& drawn)
{
    std::vector<engine::GameObject*> segments;
    for (engine::Transform* child : drawn.transform().Children()) {
        segments.push_back(&child->gameObject());
    }
    return segments;
}

TEST_F(DrawnBody, SegmentCollidersPerLineType)
{
    struct Case {
        LineType type;
        const char* kind;
        int layer;
    } cases[] = {{LineType::Circle3D, "CapsuleCollider", 0}, {LineType::Square3D, "BoxCollider", 3}};
    for (const Case& c : cases) {
        // A finished drawer takes no further stroke, so each line type gets a new one. Configure
        // and the other fixture helpers follow whatever `drawer` points at.
        drawer = &scene.CreateObject("Drawer").AddComponent<CreateDrawMesh>();
        Configure(c.type, 0.25f, true);
        // The first segment has length 5 and midpoint (1.5, 2); the second is only 0.3 long. The
        // stroke is left open, which shows that the colliders exist before Up.
        Draw({{0, 0, 0}, {3, 4, 0}, {3, 4.3f, 0}}, false);
        const auto segments = Segments(*drawer->MeshObject());
        ASSERT_EQ(segments.size(), 2u);
        engine::GameObject& first = *segments[0];
        EXPECT_EQ(first.Tag(), "Line");
        EXPECT_EQ(first.Layer(), c.layer);
        EXPECT_FALSE(first.GetComponent<engine::MeshRenderer>()->Enabled());
        EXPECT_EQ(first.transform().LocalPosition(), glm::vec3(1.5f, 2.0f, 0.0f));
        // The object's y axis runs along the segment, hence the heading less 90 degrees: 53.13 -
        // 90 = -36.87, read back as 323.13.
        EXPECT_NEAR(first.transform().EulerAngles().z, glm::degrees(std::atan2(4.0f, 3.0f)) - 90.0f + 360.0f, 1e-3f);
        const nlohmann::json dumped = State(engine::DumpObject(first), c.kind);
        ASSERT_FALSE(dumped.is_null());
        EXPECT_EQ(dumped["tag"], "Line");
        if (c.type == LineType::Circle3D) {
            // Radius r, overall length L along the segment; the short second segment is a sphere.
            EXPECT_EQ(first.transform().LocalScale(), glm::vec3(0.5f, 2.5f, 0.5f));
            const auto* capsule = first.GetComponent<engine::CapsuleCollider>();
            const engine::ColliderShape shape = capsule->WorldShape();
            (void)shape;
            const engine::ColliderBounds bounds = segments[1]->GetComponent<engine::CapsuleCollider>()->Bounds();
            // The segment's 0.3 is less than the diameter 0.5, so the capsule measures 0.5 both
            // along and across it.
            EXPECT_NEAR(bounds.max.y - bounds.min.y, 0.5f, 1e-4f);
            EXPECT_NEAR(bounds.max.x - bounds.min.x, 0.5f, 1e-4f);
        } else {
            // The capsule scales y by half the length, the box by the full 5. The depth of 3.5
            // stays just inside the tube mesh, which is about 14.1r = 3.54 deep.
            EXPECT_EQ(first.transform().LocalScale(), glm::vec3(0.5f, 5.0f, 0.25f * 14.0f));
        }
        drawer->Up();
    }
}

TEST_F(DrawnBody, RibbonAndSwitchedOffCollidersHaveNone)
{
    Configure(LineType::Line2D, 0.25f, true, true);
    Draw({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Both switches are on, yet a ribbon gets no segment children. The body does not depend on
    // them and is still added.
    EXPECT_TRUE(Segments(*drawer->MeshObject()).empty());
    EXPECT_NE(drawer->MeshObject()->GetComponent<engine::Rigidbody>(), nullptr);

    // The setting is read per segment: switching it mid-stroke affects what follows only.
    drawer = &scene.CreateObject("Drawer").AddComponent<CreateDrawMesh>();
    Configure(LineType::Circle3D, 0.25f, false);
    drawer->Down({0, 0, 0});
    drawer->Stay({1, 0, 0});
    drawer->SetCollider();
    drawer->Stay({2, 0, 0});
    drawer->Stay({3, 0, 0});
    // Of the three segments, the one ending at x = 1 came before the switch and has no collider;
    // the other two have one each.
    EXPECT_EQ(Segments(*drawer->MeshObject()).size(), 2u);
}

TEST_F(DrawnBody, FinishedTubeFallsAndLandsAsOnePiece)
{
    // A ground box whose top is at y = -3.
    engine::GameObject& ground = Box("Ground", {0.0f, -3.5f, 0.0f}, {40.0f, 1.0f, 4.0f}, 0, "Ground");
    ground.AddComponent<PEL::Presenter::TestGround>();
    EXPECT_NE(ground.GetComponent<PEL::Presenter::TestGround>()->BoxCollider(), nullptr);
    world.SetGravity({0.0f, -30.0f, 0.0f});

    Configure(LineType::Circle3D, 0.25f, true, true);
    std::vector<glm::vec3> points;
    for (int i = 0; i <= 20; ++i) {
        // Steps of 0.2 in x are above the 0.1 below which Stay drops a point, so all 21 points are
        // kept and give the 20 segments asserted below.
        const float x = -2.0f + 0.2f * static_cast<float>(i);
        points.push_back({x, 1.0f + 0.3f * std::sin(x), 0.0f});
    }
    Draw(points);
    engine::GameObject& drawn = *drawer->MeshObject();
    auto* body = drawn.GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Mass(), 100.0f);
    EXPECT_EQ(body->DetectionMode(), engine::CollisionDetectionMode::ContinuousSpeculative);
    EXPECT_EQ(body->Constraints(), 56);

    // Where each segment sits in the drawn object's frame: a body moves them together.
    const auto segments = Segments(drawn);
    ASSERT_EQ(segments.size(), 20u);
    std::vector<glm::vec3> local;
    for (engine::GameObject* segment : segments) {
        local.push_back(segment->transform().LocalPosition());
    }

    // The lowest part starts near y = 0.45 and has about 3.5 to fall, roughly half a second at
    // this gravity. The remaining time lets the body settle.
    context.StepSeconds(3.0);
    float lowest = 1e9f;
    for (const glm::vec3& vertex : DrawnMesh()->Vertices()) {
        // Vertices stay in the drawn object's own frame while the body moves, so they must be
        // transformed before being compared with the ground's height.
        lowest = std::min(lowest, drawn.transform().TransformPoint(vertex).y);
    }
    EXPECT_NEAR(lowest, -3.0f, 0.05f) << "rests on the ground";
    EXPECT_LE(drawer->MeshBounds()->Min().y, lowest);
    EXPECT_NEAR(drawn.transform().Position().z, 0.0f, 1e-5f);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        EXPECT_TRUE(glm::all(glm::epsilonEqual(segments[i]->transform().LocalPosition(), local[i], 1e-5f))) << i;
        // The segments carry no body of their own: their colliders resolve to the one on the drawn
        // object, which is why they cannot drift apart.
        EXPECT_EQ(segments[i]->GetComponent<engine::CapsuleCollider>()->AttachedRigidbody(), body) << i;
    }
    EXPECT_LT(glm::length(body->Velocity()), 0.05f);
}

TEST_F(DrawnBody, StopZeroesTheVelocityOfThatMoment)
{
    Configure(LineType::Square3D, 0.25f, true, true);
    Draw({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    auto* stop = drawer->MeshObject()->GetComponent<DrawMesh>();
    ASSERT_NE(stop, nullptr);
    engine::Rigidbody* body = drawer->MeshObject()->GetComponent<engine::Rigidbody>();
    // There is no ground here, so the stroke falls freely. The assertion after it makes sure there
    // is a real velocity for Stop to remove.
    context.StepSeconds(0.5);
    ASSERT_LT(body->Velocity().y, -1.0f);
    // A spin is set by hand because only the linear velocity is expected to be zeroed; this value
    // must come through Stop unchanged.
    body->SetAngularVelocity({0, 0, 1});

    stop->Stop();
    EXPECT_TRUE(stop->IsStop());
    EXPECT_EQ(stop->StoppedBody(), body);
    EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));
    EXPECT_EQ(body->AngularVelocity(), glm::vec3(0, 0, 1));
    // Gravity is left alone: it falls again from rest.
    context.Step(6);
    EXPECT_LT(body->Velocity().y, 0.0f);

    // Without a body only the flag changes.
    drawer = &scene.CreateObject("Drawer").AddComponent<CreateDrawMesh>();
    Configure(LineType::Line2D, 0.25f);
    drawer->Down({0, 0, 0});
    auto* bare = drawer->MeshObject()->GetComponent<DrawMesh>();
    bare->Stop();
    // The second call shows that Stop sets the flag rather than toggling it.
    bare->Stop();
    EXPECT_TRUE(bare->IsStop());
    EXPECT_EQ(bare->StoppedBody(), nullptr);
}

} // namespace
} // namespace drawing_test
