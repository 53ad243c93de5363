/*
 * Fits an animated pose to the ground in two passes. Solve first undoes its own last changes and
 * measures the ground under every leg, then moves the pelvis and bends the legs. All measuring
 * comes before the first write, because the pelvis drop depends on every leg. Remember and Written
 * record each bone before and after the writes, which lets the next Restore tell its own values
 * from a fresh animated pose.
 */
#include "engine/anim/Grounder.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kEpsilon = 1e-5f;

/// The rotation that turns direction `from` onto `to` (both non-zero).
glm::quat Turn(const glm::vec3& from, const glm::vec3& to)
{
    const float a = glm::length(from);
    const float b = glm::length(to);
    // A vector this short has no usable direction, so the answer is no turn. glm::rotation needs
    // unit vectors, hence the divisions below.
    if (a < kEpsilon || b < kEpsilon) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    return glm::rotation(from / a, to / b);
}

} // namespace

void Grounder::SetWeight(float weight)
{
    // std::clamp would let NaN through, so it is turned away first; infinity is refused too, not
    // clamped to 1.
    if (!std::isfinite(weight)) {
        Log::Error("Grounder on \"" + gameObject().Path() + "\": the weight must be finite; refused");
        return;
    }
    _weight = std::clamp(weight, 0.0f, 1.0f);
}

void Grounder::AddLeg(GameObject& thigh, GameObject& calf, GameObject& foot)
{
    _legs.push_back({Handle<GameObject>(thigh), Handle<GameObject>(calf), Handle<GameObject>(foot)});
}

void Grounder::SetFootHeight(float height)
{
    if (!std::isfinite(height) || height < 0.0f) {
        Log::Error("Grounder on \"" + gameObject().Path() + "\": the foot height must be finite and not negative; refused");
        return;
    }
    _footHeight = height;
}

void Grounder::SetMaxStep(float step)
{
    if (!std::isfinite(step) || step <= 0.0f) {
        Log::Error("Grounder on \"" + gameObject().Path() + "\": the step must be finite and above 0; refused");
        return;
    }
    _maxStep = step;
}

bool Grounder::GroundBelow(const glm::vec3& origin, float length, RaycastHit& hit) const
{
    const PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) {
        return false;
    }
    // The ray starts inside the character's own colliders: they are left out of the query.
    const std::optional<RaycastHit> found =
        world->RaycastIgnoring(origin, -kUp, length, _layerMask, false, _ignoredRoot.Get());
    if (!found) {
        return false;
    }
    hit = *found;
    return true;
}

// Expects the calf below the thigh and the foot below the calf in the hierarchy, so that each turn
// carries the lower bones along. The pose stays untouched when a bone has almost no length, the
// target lies on the hip or no bend direction can be found.
void Grounder::SolveTwoBone(Transform& thigh, Transform& calf, const Transform& foot, const glm::vec3& target)
{
    const glm::vec3 a = thigh.Position();
    const glm::vec3 b = calf.Position();
    const glm::vec3 c = foot.Position();
    const float upper = glm::length(b - a);
    const float lower = glm::length(c - b);
    if (upper < kEpsilon || lower < kEpsilon) {
        return;
    }
    glm::vec3 toTarget = target - a;
    float reach = glm::length(toTarget);
    if (reach < kEpsilon) {
        return;
    }
    const glm::vec3 direction = toTarget / reach;
    // Keeps hip, knee and foot a real triangle: bones of 0.5 and 0.4 hold the reach between just
    // over 0.1 and just under 0.9. A farther target gives a nearly straight leg pointing at it.
    reach = std::clamp(reach, std::abs(upper - lower) + kEpsilon, upper + lower - kEpsilon);

    // The knee stays on the side it bends to now.
    glm::vec3 bend = (b - a) - direction * glm::dot(b - a, direction);
    // When the knee lies on the line to the target it shows no side, so the thigh's forward
    // direction picks one.
    if (glm::length(bend) < kEpsilon) {
        bend = thigh.Forward() - direction * glm::dot(thigh.Forward(), direction);
    }
    if (glm::length(bend) < kEpsilon) {
        return;
    }
    bend = glm::normalize(bend);
    // Law of cosines: the angle at the hip between the thigh and the line to the target.
    const float cosHip = std::clamp((upper * upper + reach * reach - lower * lower) / (2.0f * upper * reach), -1.0f, 1.0f);
    const float sinHip = std::sqrt(std::max(0.0f, 1.0f - cosHip * cosHip));
    // With upper 0.5, lower 0.4 and reach 0.6, cosHip is 0.45 / 0.6 = 0.75 and sinHip about 0.66:
    // the knee lies 0.375 along the line and about 0.33 out to the bend side.
    const glm::vec3 knee = a + upper * (cosHip * direction + sinHip * bend);
    const glm::vec3 end = a + direction * reach;

    thigh.SetRotation(glm::normalize(Turn(b - a, knee - a) * thigh.Rotation()));
    // Read again, because turning the thigh has moved the calf and the foot; b and c are out of
    // date here.
    const glm::vec3 calfAt = calf.Position();
    calf.SetRotation(glm::normalize(Turn(foot.Position() - calfAt, end - calfAt) * calf.Rotation()));
}

void Grounder::Restore()
{
    for (const Touched& touched : _touched) {
        GameObject* bone = touched.bone.Get();
        if (!bone) {
            continue;
        }
        Transform& t = bone->transform();
        // An exact match means the bone still holds what the solve wrote. Position and rotation
        // are tested apart, so a clip that poses only rotations keeps its new rotation while the
        // old offset is still taken out.
        if (t.LocalPosition() == touched.writtenPosition) {
            t.SetLocalPosition(touched.position);
        }
        if (t.LocalRotation() == touched.writtenRotation) {
            t.SetLocalRotation(touched.rotation);
        }
    }
    _touched.clear();
}

void Grounder::Remember(GameObject& bone)
{
    const Transform& t = bone.transform();
    _touched.push_back({Handle<GameObject>(bone), t.LocalPosition(), t.LocalRotation(), t.LocalPosition(), t.LocalRotation()});
}

void Grounder::Written()
{
    for (Touched& touched : _touched) {
        if (GameObject* bone = touched.bone.Get()) {
            touched.writtenPosition = bone->transform().LocalPosition();
            touched.writtenRotation = bone->transform().LocalRotation();
        }
    }
}

void Grounder::Solve()
{
    // Comes before the early return, so a weight of 0 also gives back the animated pose.
    Restore();
    _pelvisOffset = 0.0f;
    if (_weight <= 0.0f || _legs.empty()) {
        return;
    }
    std::vector<Plan>& plans = _plans;
    plans.clear();
    float drop = 0.0f;
    for (const Leg& leg : _legs) {
        if (!leg.thigh || !leg.calf || !leg.foot) {
            continue;
        }
        Transform& foot = leg.foot->transform();
        const glm::vec3 at = foot.Position();
        RaycastHit hit;
        // With the defaults 0.5 and 0.08 the ray runs from 0.5 above the foot to 0.58 below it.
        // Ground at the far end gives an offset of -0.58 + 0.08 = -0.5, exactly the largest step
        // down.
        if (!GroundBelow(at + kUp * _maxStep, 2.0f * _maxStep + _footHeight, hit)) {
            continue;
        }
        const float offset = std::clamp(hit.point.y + _footHeight - at.y, -_maxStep, _maxStep);
        plans.push_back({&leg.thigh->transform(), &leg.calf->transform(), &foot, offset, hit.normal, at});
        // Starting from 0, offsets of 0.1 and -0.2 give -0.2, while feet that only go up leave it
        // at 0.
        drop = std::min(drop, offset);
    }
    if (plans.empty()) {
        return;
    }
    if (GameObject* pelvis = _pelvis.Get()) {
        Remember(*pelvis);
    }
    for (const Plan& plan : plans) {
        Remember(plan.thigh->gameObject());
        Remember(plan.calf->gameObject());
        Remember(plan.foot->gameObject());
    }
    // The pelvis lowers the body so the lowest foot can reach; the legs do the rest.
    _pelvisOffset = drop * _weight;
    if (GameObject* pelvis = _pelvis.Get(); pelvis && _pelvisOffset != 0.0f) {
        pelvis->transform().Translate(kUp * _pelvisOffset);
    }
    for (const Plan& plan : plans) {
        // Uses the foot position saved before the pelvis moved, so the drop is not counted twice.
        // At weight 0.5 an offset of -0.2 puts the target 0.1 below the animated foot.
        const glm::vec3 target = plan.animated + kUp * (plan.offset * _weight);
        // Must be read before the IK, which swings the foot along with the calf.
        const glm::quat footRotation = plan.foot->Rotation();
        SolveTwoBone(*plan.thigh, *plan.calf, *plan.foot, target);
        // The foot keeps its animated world rotation, tilted onto the surface.
        const glm::quat tilt = glm::slerp(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), Turn(kUp, plan.normal), _weight);
        plan.foot->SetRotation(glm::normalize(tilt * footRotation));
    }
    Written();
}

void Grounder::DumpState(nlohmann::json& out) const
{
    out["weight"] = _weight;
    out["pelvisOffset"] = _pelvisOffset;
}

} // namespace engine
