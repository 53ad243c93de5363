#include "game/player/PlayerAnimations.h"

#include <map>

#include <glm/vec3.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"

namespace PEL::Presenter {

namespace {

const std::string kHips = "Hips";
const std::string kSpine = "Hips/Spine";
const std::string kHead = "Hips/Spine/Head";
const std::string kUpperArmL = "Hips/Spine/UpperArm.L";
const std::string kLowerArmL = "Hips/Spine/UpperArm.L/LowerArm.L";
const std::string kUpperArmR = "Hips/Spine/UpperArm.R";
const std::string kLowerArmR = "Hips/Spine/UpperArm.R/LowerArm.R";
const std::string kUpperLegL = "Hips/UpperLeg.L";
const std::string kLowerLegL = "Hips/UpperLeg.L/LowerLeg.L";
const std::string kFootL = "Hips/UpperLeg.L/LowerLeg.L/Foot.L";
const std::string kUpperLegR = "Hips/UpperLeg.R";
const std::string kLowerLegR = "Hips/UpperLeg.R/LowerLeg.R";
const std::string kFootR = "Hips/UpperLeg.R/LowerLeg.R/Foot.R";

/// Standing height of the hips above the feet's soles (CreatePlayer builds to it).
constexpr float kHipsHeight = 1.0f;

/// One key of the whole body: Euler degrees per bone (bones left out stand straight) and the
/// hips' height. The model faces +z: a negative x angle swings a leg or an arm forward; the
/// left side is -x, so a negative z angle raises the left arm sideways.
struct Pose {
    std::map<std::string, glm::vec3> angles;
    float hips = kHipsHeight;
};

void Key(engine::AnimationClip& clip, float time, const Pose& pose)
{
    for (const std::string& path : PlayerAnimations::BonePaths()) {
        auto found = pose.angles.find(path);
        clip.AddRotationKeyEuler(path, time, found != pose.angles.end() ? found->second : glm::vec3(0.0f));
    }
    clip.AddPositionKey(kHips, time, {0.0f, pose.hips, 0.0f});
}

/// Arms out and down a little, as a figure stands.
Pose Standing(float spine = 0.0f, float arms = 8.0f)
{
    Pose pose;
    pose.angles[kSpine] = {spine, 0.0f, 0.0f};
    pose.angles[kUpperArmL] = {0.0f, 0.0f, -arms};
    pose.angles[kUpperArmR] = {0.0f, 0.0f, arms};
    pose.angles[kLowerArmL] = {-10.0f, 0.0f, 0.0f};
    pose.angles[kLowerArmR] = {-10.0f, 0.0f, 0.0f};
    return pose;
}

/// Both legs bent the same: thigh forward, knee back, foot level.
void BendLegs(Pose& pose, float thigh, float knee)
{
    pose.angles[kUpperLegL] = pose.angles[kUpperLegR] = {-thigh, 0.0f, 0.0f};
    pose.angles[kLowerLegL] = pose.angles[kLowerLegR] = {knee, 0.0f, 0.0f};
    pose.angles[kFootL] = pose.angles[kFootR] = {thigh - knee, 0.0f, 0.0f};
}

/// Arms up, flailing, legs kicking: the fall (`phase` 0 or 1 swaps the sides).
Pose Falling(float phase)
{
    Pose pose;
    const float a = phase == 0.0f ? 1.0f : -1.0f;
    pose.angles[kSpine] = {-6.0f, 0.0f, 0.0f};
    pose.angles[kHead] = {-10.0f, 0.0f, 0.0f};
    pose.angles[kUpperArmL] = {0.0f, 0.0f, -140.0f - 12.0f * a};
    pose.angles[kUpperArmR] = {0.0f, 0.0f, 140.0f - 12.0f * a};
    pose.angles[kLowerArmL] = {0.0f, 0.0f, -20.0f * a};
    pose.angles[kLowerArmR] = {0.0f, 0.0f, -20.0f * a};
    pose.angles[kUpperLegL] = {-25.0f * a, 0.0f, -4.0f};
    pose.angles[kUpperLegR] = {25.0f * a, 0.0f, 4.0f};
    pose.angles[kLowerLegL] = {30.0f + 15.0f * a, 0.0f, 0.0f};
    pose.angles[kLowerLegR] = {30.0f - 15.0f * a, 0.0f, 0.0f};
    return pose;
}

} // namespace

const std::vector<std::string>& PlayerAnimations::BonePaths()
{
    static const std::vector<std::string> paths = {kHips,      kSpine,     kHead,      kUpperArmL, kLowerArmL,
                                                   kUpperArmR, kLowerArmR, kUpperLegL, kLowerLegL, kFootL,
                                                   kUpperLegR, kLowerLegR, kFootR};
    return paths;
}

std::shared_ptr<engine::AnimationClip> PlayerAnimations::Idle()
{
    auto clip = engine::AnimationClip::Create("idle", 2.0f, true);
    Key(*clip, 0.0f, Standing(0.0f, 8.0f));
    Pose breathe = Standing(3.0f, 11.0f);
    breathe.angles[kHead] = {-3.0f, 0.0f, 0.0f};
    breathe.hips = kHipsHeight - 0.01f;
    Key(*clip, 1.0f, breathe);
    Key(*clip, 2.0f, Standing(0.0f, 8.0f));
    return clip;
}

std::shared_ptr<engine::AnimationClip> PlayerAnimations::Fall()
{
    auto clip = engine::AnimationClip::Create("fall", 0.6f, true);
    Key(*clip, 0.0f, Falling(0.0f));
    Key(*clip, 0.3f, Falling(1.0f));
    Key(*clip, 0.6f, Falling(0.0f));
    clip->AddEvent(0.0f, "OnPlay");
    return clip;
}

std::shared_ptr<engine::AnimationClip> PlayerAnimations::JumpStart()
{
    auto clip = engine::AnimationClip::Create("jumpStart", kJumpLength, false);
    Key(*clip, 0.0f, Standing());

    // Crouch: thigh 60 forward and knee 100 back drop the hips by 0.32 with the soles in place.
    Pose crouch = Standing(25.0f, 0.0f);
    BendLegs(crouch, 60.0f, 100.0f);
    crouch.angles[kUpperArmL] = crouch.angles[kUpperArmR] = {45.0f, 0.0f, 0.0f};
    crouch.hips = kHipsHeight - 0.32f;
    Key(*clip, kCrouchTime, crouch);

    // Take-off: stretched, arms thrown up.
    Pose push = Standing(-5.0f, 0.0f);
    push.angles[kUpperArmL] = {-160.0f, 0.0f, -10.0f};
    push.angles[kUpperArmR] = {-160.0f, 0.0f, 10.0f};
    push.angles[kFootL] = push.angles[kFootR] = {25.0f, 0.0f, 0.0f};
    push.hips = kHipsHeight + 0.04f;
    Key(*clip, kTakeOffTime, push);

    // Tuck at the top.
    Pose tuck = Standing(15.0f, 0.0f);
    BendLegs(tuck, 80.0f, 110.0f);
    tuck.angles[kUpperArmL] = {-40.0f, 0.0f, -70.0f};
    tuck.angles[kUpperArmR] = {-40.0f, 0.0f, 70.0f};
    Key(*clip, kFreezeTime, tuck);

    // Reaching down for the landing.
    Pose reach = Standing(-5.0f, 0.0f);
    BendLegs(reach, 20.0f, 30.0f);
    reach.angles[kUpperArmL] = {0.0f, 0.0f, -110.0f};
    reach.angles[kUpperArmR] = {0.0f, 0.0f, 110.0f};
    Key(*clip, kJumpLength, reach);

    clip->AddEvent(kTakeOffTime, "OnJump");
    clip->AddEvent(kFreezeTime, "OnStop");
    return clip;
}

std::shared_ptr<engine::AnimatorController> PlayerAnimations::Controller()
{
    auto controller = engine::AnimatorController::Create();
    controller->AddBool("Idle", false);
    controller->AddTrigger("Jump");
    controller->AddTrigger("Fall");
    const auto fall = Fall();
    controller->AddState("Wait", fall);
    controller->AddState("Idle", Idle());
    controller->AddState("JumpStart", JumpStart());
    controller->AddState("Fall", fall);

    engine::AnimatorTransition toIdle;
    toIdle.conditions = {engine::AnimatorCondition::BoolEquals("Idle", true)};
    toIdle.duration = 0.2f;
    toIdle.from = "Wait";
    toIdle.to = "Idle";
    controller->AddTransition(toIdle);
    toIdle.from = "Fall";
    controller->AddTransition(toIdle);

    engine::AnimatorTransition jump;
    jump.from = "Idle";
    jump.to = "JumpStart";
    jump.conditions = {engine::AnimatorCondition::Trigger("Jump")};
    jump.duration = 0.1f;
    controller->AddTransition(jump);

    engine::AnimatorTransition falling;
    falling.from = "JumpStart";
    falling.to = "Fall";
    falling.conditions = {engine::AnimatorCondition::Trigger("Fall")};
    falling.duration = 0.15f;
    controller->AddTransition(falling);
    return controller;
}

} // namespace PEL::Presenter
