/*
 * Steps an animator by hand through small controllers and checks its current state, the triggers
 * still set, the angle of one bone and the clip events that fire. A test first fills the
 * controller with parameters, states and transitions, then gives it to the animator, and from
 * there on sets parameters and calls Update with chosen times. Because the clips turn the arm at a
 * steady rate, its angle shows how far playback has come. The last test needs no animator: it
 * checks that bad definitions are refused through their return values.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::AnimatorCondition;
using engine::AnimatorTransition;

/// An animator on "Model" with a bone "Model/Arm", and a controller to fill in.
class AnimatorFixture : public ::testing::Test {
protected:
    AnimatorFixture() : scene(context.CreateScene())
    {
        engine::GameObject& model = scene.CreateObject("Model");
        arm = &scene.CreateObject("Arm", &model.transform());
        animator = &model.AddComponent<engine::Animator>();
        controller = engine::AnimatorController::Create();
    }

    /// A clip turning the arm about z from 0 to 90 degrees over one second.
    static std::shared_ptr<engine::AnimationClip> Swing(const std::string& name, bool loop)
    {
        // The two keys make the angle follow the time, 90 degrees per second, so 0.5 s gives 45
        // degrees. "Arm" is named relative to the object that carries the animator.
        auto clip = engine::AnimationClip::Create(name, 1.0f, loop);
        clip->AddRotationKeyEuler("Arm", 0.0f, {0.0f, 0.0f, 0.0f});
        clip->AddRotationKeyEuler("Arm", 1.0f, {0.0f, 0.0f, 90.0f});
        return clip;
    }

    // Reading z alone is enough because the test clips turn the arm about no other axis.
    float ArmAngle() const { return engine::Transform::QuatToEuler(arm->transform().LocalRotation()).z; }

    test::SceneTestContext context;
    // Bound to a scene made by context, so context has to be declared before it.
    engine::Scene& scene;
    engine::GameObject* arm;
    engine::Animator* animator;
    std::shared_ptr<engine::AnimatorController> controller;
};

TEST_F(AnimatorFixture, ParametersDriveTransitionsAndTriggersAreConsumed)
{
    controller->AddBool("Idle");
    controller->AddTrigger("Jump");
    controller->AddState("Wait", Swing("wait", true));
    controller->AddState("Idle", Swing("idle", true));
    controller->AddState("Jump", Swing("jumpStart", false));
    // The values are source, target, conditions, exit time (empty for none) and length of the fade
    // in seconds, followed by a flag.
    controller->AddTransition({"Wait", "Idle", {AnimatorCondition::BoolEquals("Idle", true)}, {}, 0.0f, false});
    controller->AddTransition({"Idle", "Jump", {AnimatorCondition::Trigger("Jump")}, {}, 0.0f, false});
    // Has no condition: the exit time alone, 1.0 for the end of the clip, sets it off.
    controller->AddTransition({"Jump", "Idle", {}, 1.0f, 0.0f, false});
    animator->SetController(controller);

    animator->Update(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Wait");
    // A trigger set while no transition uses it stays set.
    animator->SetTrigger("Jump");
    animator->Update(0.1f);
    EXPECT_TRUE(animator->IsTriggerSet("Jump"));
    animator->SetBool("Idle", true);
    animator->Update(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    // Jump was already set when Idle was entered, yet it takes effect one Update later: a single
    // Update does not run through two transitions in a row.
    animator->Update(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Jump");
    EXPECT_EQ(animator->CurrentClipName(0), "jumpStart");
    EXPECT_FALSE(animator->IsTriggerSet("Jump"));
    // The exit time: back to Idle once the clip has played to its end.
    animator->Update(0.5f);
    EXPECT_EQ(animator->CurrentStateName(), "Jump");
    // 0.5 s was short of the one-second clip's end; together with these 0.6 s playback is past it.
    animator->Update(0.6f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

// Both transitions wait for the same trigger, so the state reached shows which one was looked at
// first.
TEST_F(AnimatorFixture, AnyStateTransitionsComeFirstAndSkipTheirOwnTarget)
{
    controller->AddTrigger("Fall");
    controller->AddState("A", Swing("a", true));
    controller->AddState("B", Swing("b", true));
    // Added before the any-state transition, so that ending in B can't be put down to the order of
    // adding.
    controller->AddTransition({"A", "A", {AnimatorCondition::Trigger("Fall")}, {}, 0.0f, false});
    controller->AddTransition({AnimatorTransition::kAnyState, "B", {AnimatorCondition::Trigger("Fall")}, {}, 0.0f, false});
    animator->SetController(controller);
    animator->SetTrigger("Fall");
    animator->Update(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "B");
    animator->SetTrigger("Fall");
    animator->Update(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "B");
    // In B the any-state transition would lead to B itself and is skipped; as nothing used the
    // trigger, it stays set.
    EXPECT_TRUE(animator->IsTriggerSet("Fall"));
}

TEST_F(AnimatorFixture, PosesBonesAndCrossfades)
{
    controller->AddTrigger("Go");
    auto still = engine::AnimationClip::Create("still", 1.0f, true);
    // A single key holds the arm at 80 degrees for the whole clip.
    still->AddRotationKeyEuler("Arm", 0.0f, {0.0f, 0.0f, 80.0f});
    controller->AddState("Swing", Swing("swing", false));
    controller->AddState("Still", still);
    controller->AddTransition({"Swing", "Still", {AnimatorCondition::Trigger("Go")}, {}, 0.5f, false});
    animator->SetController(controller);
    animator->Update(0.5f);
    EXPECT_NEAR(ArmAngle(), 45.0f, 0.01f);

    animator->SetTrigger("Go");
    // A step of zero starts the fade without moving time on, so the next 0.25 s is exactly half of
    // its 0.5 s.
    animator->Update(0.0f);
    EXPECT_TRUE(animator->IsInTransition());
    // Half way through the fade from the swing (at 0.75 -> 67.5) into the still pose (80).
    animator->Update(0.25f);
    // Until the fade ends, the source still counts as the current state, and its clip plays on
    // from 0.5 to 0.75 s. The even mix of 67.5 and 80 is 73.75 degrees.
    EXPECT_EQ(animator->CurrentStateName(), "Swing");
    EXPECT_EQ(animator->NextStateName(), "Still");
    EXPECT_NEAR(ArmAngle(), (67.5f + 80.0f) / 2.0f, 0.2f);
    animator->Update(0.25f);
    EXPECT_EQ(animator->CurrentStateName(), "Still");
    EXPECT_NEAR(ArmAngle(), 80.0f, 0.01f);
}

TEST_F(AnimatorFixture, EventsFireOncePerCrossingAndSpeedZeroFreezes)
{
    auto clip = Swing("loop", true);
    clip->AddEvent(0.0f, "Start");
    clip->AddEvent(0.5f, "Half");
    controller->AddState("Loop", clip);
    animator->SetController(controller);
    test::CallRecorder calls;
    animator->SetEventHandler("Start", [&] { calls.Add("Start"); });
    // The handler changes the speed from inside Update, so the animator has to cope with calls
    // back into it while it fires events.
    animator->SetEventHandler("Half", [&] {
        calls.Add("Half");
        animator->SetSpeed(0.0f);
    });

    // The first stretch includes time 0; "Half" freezes playback where it is.
    animator->Update(0.6f);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"Start", "Half"}));
    // Taken from the animator, not worked out, as the test asks only that the pose no longer
    // moves.
    const float frozen = ArmAngle();
    animator->Update(1.0f);
    EXPECT_EQ(calls.Calls().size(), 2u);
    EXPECT_FLOAT_EQ(ArmAngle(), frozen);

    // Played on, a loop calls both again, each once.
    animator->SetSpeed(1.0f);
    // From the stopping point, at or shortly after 0.5 s, one second of play passes the loop's
    // end, where "Start" at 0 comes round again, and then reaches "Half".
    animator->Update(1.0f);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"Start", "Half", "Start", "Half"}));
}

TEST_F(AnimatorFixture, ClipNamesAndBadCallsAreSafe)
{
    controller->AddBool("Idle");
    // A state may have no clip; its clip name is then empty, as it is for index 1.
    controller->AddState("Empty", nullptr);
    animator->SetController(controller);
    EXPECT_EQ(animator->CurrentClipName(0), "");
    EXPECT_EQ(animator->CurrentClipName(1), "");

    test::LogCapture log;
    animator->SetTrigger("Idle");   // wrong kind
    animator->SetBool("Missing", true);
    animator->SetBool("Missing", true);
    animator->SetSpeed(-1.0f);
    EXPECT_FALSE(animator->GetBool("Idle"));
    EXPECT_EQ(animator->Speed(), 1.0f);
    // Four bad calls give three errors, because the same missing name is reported once and not on
    // its second use.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 3u);

    // Without a controller nothing happens.
    animator->SetController(nullptr);
    animator->Update(1.0f);
    EXPECT_EQ(animator->CurrentStateName(), "");
}

TEST(AnimatorControllerTest, RefusesBadDefinitions)
{
    test::LogCapture log;
    auto controller = engine::AnimatorController::Create();
    EXPECT_TRUE(controller->AddBool("Idle"));
    // Parameters of all kinds share one set of names, so a trigger can't take the name of a bool.
    EXPECT_FALSE(controller->AddTrigger("Idle"));
    EXPECT_TRUE(controller->AddState("A", nullptr));
    EXPECT_FALSE(controller->AddState("A", nullptr));
    EXPECT_FALSE(controller->AddTransition({"A", "Nowhere", {AnimatorCondition::BoolEquals("Idle", true)}, {}, 0.0f, false}));
    // "Idle" exists but is a bool, so a trigger condition on it is refused.
    EXPECT_FALSE(controller->AddTransition({"A", "A", {AnimatorCondition::Trigger("Idle")}, {}, 0.0f, false}));
    // With neither a condition nor an exit time, nothing would say when to take the transition.
    EXPECT_FALSE(controller->AddTransition({"A", "A", {}, {}, 0.0f, false}));
    auto clip = engine::AnimationClip::Create("c", 1.0f, false);
    // The clip is one second long, so an event at 1.5 s lies outside it.
    EXPECT_FALSE(clip->AddEvent(1.5f, "Late"));
    EXPECT_FALSE(clip->AddEvent(0.5f, ""));
    // A quaternion of length zero can't be normalised into a rotation.
    EXPECT_FALSE(clip->AddRotationKey("Arm", 0.0f, glm::quat(0.0f, 0.0f, 0.0f, 0.0f)));
}

} // namespace
