/*
 * Steps small figures in a physics world to check two ways in which physics moves bones. The
 * grounder shifts the feet of an animated pose onto the surface below, in proportion to its
 * weight, and lowers the pelvis where a foot would not reach. The puppet works the other way
 * round: when activated it switches the animator off and places its bodies by the bones, and from
 * then on the bones follow the bodies. The tests change a weight, a position or the active state,
 * step the scene where needed, and compare heights in world space.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Grounder.h"
#include "engine/anim/PhysicsPuppet.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

namespace {

/// A two-leg figure standing with its soles at y = 0 over a floor whose left half is raised.
class GrounderFixture : public ::testing::Test {
protected:
    GrounderFixture() : scene(context.CreateScene())
    {
        context.engine.SetPhysics(&world);
        // The top of the floor is at -0.5 + 0.5 = 0. The step's top is at 0.1 + 0.1 = 0.2, and it
        // reaches from x = -1.9 to -0.1, so it lies under the left foot at -0.2 but not under the
        // right one at 0.2.
        Box("Floor", {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 4.0f});
        // Under the left foot the surface is 0.2 higher.
        Box("Step", {-1.0f, 0.1f, 0.0f}, {1.8f, 0.2f, 4.0f});
        root = &scene.CreateObject("Figure");
        pelvis = &Bone("Pelvis", *root, {0.0f, 1.0f, 0.0f});
        grounder = &root->AddComponent<engine::Grounder>();
        grounder->SetPelvis(pelvis);
        grounder->SetIgnoredRoot(root);
        grounder->SetFootHeight(0.1f);
        // Left leg first, so feet[0] is the left foot. Each foot origin ends at 1.0 - 0.45 - 0.45
        // = 0.1, which is the foot height set above. The shift of 0.02 in z puts the knee slightly
        // forward, so the leg is not quite straight.
        for (float side : {-1.0f, 1.0f}) {
            engine::GameObject& thigh = Bone("Thigh", *pelvis, {0.2f * side, 0.0f, 0.0f});
            engine::GameObject& calf = Bone("Calf", thigh, {0.0f, -0.45f, 0.02f});
            engine::GameObject& foot = Bone("Foot", calf, {0.0f, -0.45f, -0.02f});
            grounder->AddLeg(thigh, calf, foot);
            feet.push_back(&foot);
        }
        // The figure's own collider round its feet must not count as ground.
        auto& own = scene.CreateObject("Own", &root->transform()).AddComponent<engine::BoxCollider>();
        // Its top is at 0.3, above the step, and it surrounds both feet, so counting it as ground
        // would give clearly wrong heights. It hangs under root, the ignored root.
        own.SetSize({1.0f, 0.3f, 1.0f});
        own.SetCenter({0.0f, 0.15f, 0.0f});
        context.Step(2);
    }

    void Box(const std::string& name, const glm::vec3& at, const glm::vec3& size)
    {
        engine::GameObject& box = scene.CreateObject(name);
        box.transform().SetPosition(at);
        box.AddComponent<engine::BoxCollider>().SetSize(size);
    }

    engine::GameObject& Bone(const std::string& name, engine::GameObject& parent, const glm::vec3& local)
    {
        engine::GameObject& bone = scene.CreateObject(name, &parent.transform());
        bone.transform().SetLocalPosition(local);
        return bone;
    }

    test::SceneTestContext context;
    engine::PhysicsWorld world;
    // Bound to a scene made by context, so context has to come first among the members.
    engine::Scene& scene;
    engine::GameObject* root;
    engine::GameObject* pelvis;
    engine::Grounder* grounder;
    std::vector<engine::GameObject*> feet;
};

TEST_F(GrounderFixture, WeightBlendsTheFeetOntoTheSurface)
{
    // Weight 0: the animated pose stays (foot origins at 0.1 above y = 0).
    EXPECT_NEAR(feet[0]->transform().Position().y, 0.1f, 1e-4f);
    EXPECT_NEAR(feet[1]->transform().Position().y, 0.1f, 1e-4f);

    struct Case {
        float weight;
        float left;
    };
    // At full weight the left foot stands at 0.2 + 0.1 = 0.3; at half weight it is midway between
    // 0.1 and 0.3. Going back to 1 shows that the result doesn't depend on the weight before.
    for (const Case& c : {Case{1.0f, 0.3f}, Case{0.5f, 0.2f}, Case{1.0f, 0.3f}}) {
        grounder->SetWeight(c.weight);
        context.Step(3); // repeated solves must not pile up
        SCOPED_TRACE(c.weight);
        EXPECT_NEAR(feet[0]->transform().Position().y, c.left, 2e-3f);
        EXPECT_NEAR(feet[1]->transform().Position().y, 0.1f, 2e-3f);
        // The pelvis stays put, since the right foot already touches the floor and the left one
        // only has to bend upwards.
        EXPECT_NEAR(grounder->PelvisOffset(), 0.0f, 1e-5f);
    }
    // Back to 0: the pose the animation made.
    grounder->SetWeight(0.0f);
    context.Step(1);
    EXPECT_NEAR(feet[0]->transform().Position().y, 0.1f, 1e-4f);
}

TEST_F(GrounderFixture, ThePelvisGoesDownForALowerFoot)
{
    // At x = 3 both feet are clear of the step, with the floor at 0 beneath them. The pelvis
    // starts at 1.15, and an offset of -0.15 brings it to 1.0 and the feet from 0.25 to 0.1.
    root->transform().SetPosition({3.0f, 0.15f, 0.0f}); // both feet 0.15 above the floor
    context.Step(1);
    grounder->SetWeight(1.0f);
    context.Step(2);
    EXPECT_NEAR(grounder->PelvisOffset(), -0.15f, 1e-3f);
    EXPECT_NEAR(pelvis->transform().Position().y, 1.0f, 1e-3f);
    EXPECT_NEAR(feet[0]->transform().Position().y, 0.1f, 2e-3f);
    // A bad weight is refused.
    test::LogCapture log;
    // NaN makes every ordered comparison false, so a plain range check can miss it; the earlier
    // weight must remain.
    grounder->SetWeight(std::nanf(""));
    EXPECT_EQ(grounder->Weight(), 1.0f);
}

TEST(PhysicsPuppetTest, TakesThePoseThenTheBonesFollowTheBodies)
{
    test::SceneTestContext context;
    engine::PhysicsWorld world;
    world.SetGravity({0.0f, -30.0f, 0.0f});
    context.engine.SetPhysics(&world);
    engine::Scene& scene = context.CreateScene();
    engine::GameObject& character = scene.CreateObject("Character");
    engine::GameObject& bone = scene.CreateObject("Bone", &character.transform());
    bone.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    auto& animator = character.AddComponent<engine::Animator>();
    auto& source = character.AddComponent<engine::Rigidbody>();
    source.SetKinematic(true);

    engine::GameObject& puppet = scene.CreateObject("Puppet");
    engine::GameObject& part = scene.CreateObject("Part", &puppet.transform());
    // The bone is at 1.0, so this sets the distance of 0.5 that the later checks expect to be
    // kept.
    part.transform().SetPosition({0.0f, 1.5f, 0.0f}); // half a unit above its bone
    part.AddComponent<engine::SphereCollider>();
    auto& body = part.AddComponent<engine::Rigidbody>();
    auto& ragdoll = puppet.AddComponent<engine::PhysicsPuppet>();
    ragdoll.AddMuscle(body, bone);
    ragdoll.SetAnimator(&animator);
    // While inactive the puppet must leave the animator in charge, even as the scene is stepped.
    puppet.SetActive(false);
    context.Step(2);
    EXPECT_FALSE(ragdoll.IsDriving());

    // The character moved on before the puppet takes over: the body starts where the bone is now.
    character.transform().SetPosition({4.0f, 10.0f, 0.0f});
    // Takes effect at once, without a step: the bone is now at 10 + 1 = 11, so the body is placed
    // at 11.5.
    puppet.SetActive(true);
    EXPECT_TRUE(ragdoll.IsDriving());
    EXPECT_FALSE(animator.Enabled());
    EXPECT_NEAR(part.transform().Position().x, 4.0f, 1e-5f);
    EXPECT_NEAR(part.transform().Position().y, 11.5f, 1e-5f);
    // Free fall over 0.5 s at 30 covers about 0.5 * 30 * 0.25 = 3.75, to roughly 7.75; the limit
    // of 9 leaves room for the error of stepping.
    context.StepSeconds(0.5);
    // It fell, and the bone follows its body.
    EXPECT_LT(part.transform().Position().y, 9.0f);
    EXPECT_NEAR(bone.transform().Position().y, part.transform().Position().y - 0.5f, 1e-3f);

    puppet.SetActive(false);
    EXPECT_FALSE(ragdoll.IsDriving());
    // Deactivating the puppet gives the pose back to the animator.
    EXPECT_TRUE(animator.Enabled());
}

} // namespace
