#include <cmath>

#include "engine/physics/CharacterJoint.h"
#include "tests/engine/physics/PhysicsTestScene.h"

namespace {

using physics_test::PhysicsScene;

class JointTest : public PhysicsScene {
protected:
    JointTest() { world.SetGravity({0.0f, -10.0f, 0.0f}); }

    /// A sphere body at `at` hanging from a joint whose anchor is `anchor` in its frame.
    engine::CharacterJoint& Hang(engine::Rigidbody& body, const glm::vec3& anchor, engine::Rigidbody* to)
    {
        auto& joint = body.gameObject().AddComponent<engine::CharacterJoint>();
        joint.SetAnchor(anchor);
        joint.SetConnectedBody(to);
        return joint;
    }

    engine::Rigidbody& Ball(const std::string& name, const glm::vec3& at)
    {
        engine::GameObject& object = Object(name, at);
        object.AddComponent<engine::SphereCollider>().SetRadius(0.2f);
        return object.AddComponent<engine::Rigidbody>();
    }
};

TEST_F(JointTest, AWorldJointHoldsItsAnchorAndAChainKeepsItsLength)
{
    engine::Rigidbody& top = Ball("Top", {1.0f, 5.0f, 0.0f});
    engine::Rigidbody& bottom = Ball("Bottom", {1.0f, 4.0f, 0.0f});
    engine::CharacterJoint& fixed = Hang(top, {-1.0f, 0.0f, 0.0f}, nullptr); // pinned at (0, 5, 0)
    fixed.SetLimits(180.0f, 180.0f, 180.0f);
    engine::CharacterJoint& link = Hang(bottom, {0.0f, 1.0f, 0.0f}, &top);
    link.SetLimits(180.0f, 180.0f, 180.0f);
    Steps(1);
    EXPECT_TRUE(fixed.IsActive());
    EXPECT_TRUE(link.IsActive());
    Steps(100);
    // The chain swung down under its pin; every link keeps its length.
    const glm::vec3 pin{0.0f, 5.0f, 0.0f};
    EXPECT_NEAR(glm::length(top.transform().Position() - pin), 1.0f, 0.05f);
    EXPECT_NEAR(glm::length(bottom.transform().Position() - top.transform().Position()), 1.0f, 0.05f);
    EXPECT_LT(top.transform().Position().y, 4.9f);
    EXPECT_NEAR(glm::length(fixed.WorldAnchor() - pin), 0.0f, 0.05f);
}

TEST_F(JointTest, SwingLimitsHold)
{
    // A body held by its top: 10 degrees of swing at most, pushed sideways hard.
    engine::Rigidbody& rod = Ball("Rod", {0.0f, 4.0f, 0.0f});
    engine::CharacterJoint& joint = Hang(rod, {0.0f, 1.0f, 0.0f}, nullptr);
    joint.SetAxes({0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    joint.SetLimits(10.0f, 10.0f, 10.0f);
    world.SetGravity({-10.0f, 0.0f, 0.0f});
    Steps(100);
    const glm::vec3 down = glm::normalize(rod.transform().Position() - glm::vec3(0.0f, 5.0f, 0.0f));
    const float degrees = glm::degrees(std::acos(glm::clamp(glm::dot(down, glm::vec3(0.0f, -1.0f, 0.0f)), -1.0f, 1.0f)));
    // Free, it would hang at 90 degrees; the solver lets a limit give a little under load.
    EXPECT_LT(degrees, 20.0f);
    EXPECT_GT(degrees, 5.0f);
}

TEST_F(JointTest, FollowsItsBodiesInAndOutOfTheWorld)
{
    engine::Rigidbody& anchor = Ball("Anchor", {0.0f, 5.0f, 0.0f});
    anchor.SetKinematic(true);
    engine::Rigidbody& ball = Ball("Ball", {0.0f, 4.0f, 0.0f});
    engine::CharacterJoint& joint = Hang(ball, {0.0f, 1.0f, 0.0f}, &anchor);
    Steps(2);
    ASSERT_TRUE(joint.IsActive());
    EXPECT_NEAR(ball.transform().Position().y, 4.0f, 0.05f);

    // The connected body leaves: the ball falls free; it comes back: the joint holds again.
    anchor.SetEnabled(false);
    Steps(1);
    EXPECT_FALSE(joint.IsActive());
    Steps(10);
    EXPECT_LT(ball.transform().Position().y, 3.9f);
    ball.transform().SetPosition({0.0f, 4.0f, 0.0f});
    ball.SetVelocity(glm::vec3(0.0f));
    anchor.SetEnabled(true);
    Steps(20);
    EXPECT_TRUE(joint.IsActive());
    EXPECT_NEAR(ball.transform().Position().y, 4.0f, 0.05f);

    // Destroyed: the joint drops for good, nothing dangles.
    engine::Destroy(anchor.gameObject());
    Steps(10);
    EXPECT_FALSE(joint.IsActive());
    EXPECT_EQ(joint.ConnectedBody(), nullptr);
    EXPECT_LT(ball.transform().Position().y, 3.9f);
    joint.SetEnabled(false);
    EXPECT_EQ(world.JointCount(), 0u);
}

TEST_F(JointTest, BadSettingsAreRefused)
{
    engine::Rigidbody& ball = Ball("Ball", {0.0f, 4.0f, 0.0f});
    auto& joint = ball.gameObject().AddComponent<engine::CharacterJoint>();
    test::LogCapture log;
    joint.SetLimits(200.0f, 10.0f, 10.0f);
    joint.SetAxes({1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f});
    joint.SetAnchor({std::nanf(""), 0.0f, 0.0f});
    joint.SetConnectedBody(&ball);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 4u);
    EXPECT_EQ(joint.Swing1Limit(), 40.0f);
    // A joint without a body on its object does nothing, and says so once.
    auto& lone = Object("Lone").AddComponent<engine::CharacterJoint>();
    Steps(3);
    EXPECT_FALSE(lone.IsActive());
    EXPECT_TRUE(log.Contains("has no Rigidbody"));
}

} // namespace
