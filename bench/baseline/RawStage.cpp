// The yardstick for the game's headless stages: one stage's physics written as a plain Bullet
// program would write it, with the game's own bodies, step and time, and nothing else (no scene
// graph, no drawing, no animation, no save). scripts/bench runs the game's whole headless stage
// against it, in the same run.
//
//   raw_stage --stage N [--stages K] [--as-shipped] [--content DIR]
//   -> {"stage": N, "stages": K, "wallSeconds": 0.0123, "perStageMs": 1.23, "contacts": 420}
//
// A stage, frame by frame at 60 frames a second with fixed steps of 0.02 s, as the game runs it:
//   - the stage file's ground pieces (and obstacles) as static boxes 2 deep, and the lava: a
//     kinematic trigger box 16 x 14 x 6 whose top rises from the lava's start to the stage's
//     height over the 7 s of play;
//   - the character hanging at the start point (a kinematic compound of its capsule, "leg" box
//     and head sphere) until the stroke is released, then a dynamic body of mass 1 with its
//     rotation frozen and z fixed, swept;
//   - the stroke of the stage's clear replay, taken at 60 points, from frame 30 one point a
//     frame: each point casts the ground-stop ray and adds the segment's capsule (radius 0.25)
//     as a static collider; on release the capsules become one compound body of mass 100 that
//     turns only about z and stays in the drawing plane, unless the stage's drawer has no body;
//   - from the release the character's head sphere moves with its breathing, which wakes the body
//     every frame as the game's moved collider part does;
//   - 7 s of play from the release and one more second for the result; every step reads the
//     touching manifolds, as the game's contact dispatch does.
// Stages run back to back, each in a new world, as the game loads the game scene again. With
// --as-shipped the stroke is the clear replay's own (its points, first frame and pace), as
// `pelorin --replay content/replays/NN-clear.json` plays it.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60.0;
constexpr btScalar kStep = 0.02f;
constexpr int kStrokeStart = 30;
constexpr int kStrokePoints = 60;
constexpr int kPlayFrames = 7 * 60;
constexpr int kResultFrames = 60;
constexpr float kTubeRadius = 0.25f;
constexpr float kBlockDepth = 2.0f;
constexpr float kLavaStart = -6.0f;
constexpr float kHeadHeight = 1.88f;
const btVector3 kGravity(0.0f, -30.0f, 0.0f);
// The game's body and surface settings: bodies sleep below 0.1 m/s and 0.1 rad/s, every pair of
// surfaces meets with a friction of 0.6 (Bullet multiplies the two sides' values) and a body's
// angular drag of 0.05 a second is the part of its turn lost each second.
constexpr btScalar kSleepSpeed = 0.1f;
const btScalar kSideFriction = std::sqrt(0.6f);
const btScalar kAngularDamping = 1.0f - std::exp(-0.05f);

struct Box {
    float x, y, w, h;
};

struct StagePlan {
    std::vector<Box> blocks;
    btVector3 start;
    float lavaHeight = 0.0f;
    bool body = true;
    std::vector<btVector3> stroke;
    /// The frame the stroke's first point comes in and the frames each further point takes.
    int strokeStart = kStrokeStart;
    int framesPerPoint = 1;
};

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "raw_stage: %s\n", message.c_str());
    return false;
}

bool ReadJson(const std::string& path, Json& out)
{
    std::ifstream in(path);
    if (!in) {
        return Fail("cannot open " + path);
    }
    out = Json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        return Fail(path + " is not a JSON object");
    }
    return true;
}

/// `points` taken at `count` points evenly spaced along their length, the ends kept.
std::vector<btVector3> Resampled(const std::vector<btVector3>& points, int count)
{
    std::vector<float> along(points.size(), 0.0f);
    for (std::size_t i = 1; i < points.size(); ++i) {
        along[i] = along[i - 1] + (points[i] - points[i - 1]).length();
    }
    std::vector<btVector3> out;
    std::size_t segment = 1;
    for (int k = 0; k < count; ++k) {
        const float at = along.back() * static_cast<float>(k) / static_cast<float>(count - 1);
        while (segment + 1 < points.size() && along[segment] < at) {
            ++segment;
        }
        const float length = along[segment] - along[segment - 1];
        const float t = length > 0.0f ? std::clamp((at - along[segment - 1]) / length, 0.0f, 1.0f) : 0.0f;
        out.push_back(points[segment - 1].lerp(points[segment], t));
    }
    return out;
}

bool LoadPlan(const std::string& content, int stage, bool asShipped, StagePlan& plan)
{
    char number[16];
    std::snprintf(number, sizeof number, "%02d", stage);
    const fs::path stages = fs::path(content) / "stages";
    std::string stageFile;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(stages, error)) {
        if (entry.path().filename().string().rfind(std::string(number) + "-", 0) == 0) {
            stageFile = entry.path().string();
        }
    }
    if (stageFile.empty()) {
        return Fail("no stage " + std::string(number) + " in " + stages.string());
    }
    Json data;
    Json replay;
    if (!ReadJson(stageFile, data) || !ReadJson(content + "/replays/" + number + "-clear.json", replay)) {
        return false;
    }
    for (const char* key : {"ground", "obstacles"}) {
        if (data.contains(key)) {
            for (const Json& piece : data[key]) {
                plan.blocks.push_back({piece["position"][0].get<float>(), piece["position"][1].get<float>(),
                                       piece["size"][0].get<float>(), piece["size"][1].get<float>()});
            }
        }
    }
    plan.start = btVector3(data["start"][0].get<float>(), data["start"][1].get<float>(), 0.0f);
    plan.lavaHeight = data["lavaHeight"].get<float>();
    plan.body = !(data.contains("drawer") && data["drawer"].value("useRigidbody", true) == false);
    std::vector<btVector3> stroke;
    for (const Json& point : replay["events"][0]["stroke"]) {
        stroke.emplace_back(point[0].get<float>(), point[1].get<float>(), 0.0f);
    }
    if (stroke.size() < 2) {
        return Fail("the clear replay of stage " + std::string(number) + " has no stroke");
    }
    if (asShipped) {
        // The replay as it is: its points, its first frame and its pace.
        plan.stroke = stroke;
        plan.strokeStart = replay["events"][0].value("frame", kStrokeStart);
        plan.framesPerPoint = std::max(1, replay["events"][0].value("framesPerPoint", 1));
    } else {
        plan.stroke = Resampled(stroke, kStrokePoints);
    }
    return true;
}

/// One stage's world and the objects in it.
class RawStage {
public:
    explicit RawStage(const StagePlan& plan) : _plan(plan)
    {
        _world.setGravity(kGravity);
        for (const Box& block : plan.blocks) {
            AddStatic(std::make_unique<btBoxShape>(btVector3(0.5f * block.w, 0.5f * block.h, 0.5f * kBlockDepth)),
                      btTransform(btQuaternion::getIdentity(), btVector3(block.x, block.y, 0.0f)));
        }
        // The lava: a kinematic trigger whose top is its position.
        _lavaShape = std::make_unique<btBoxShape>(btVector3(8.0f, 7.0f, 3.0f));
        _lava = AddKinematic(*_lavaShape, LavaPose(kLavaStart));
        _lava->setCollisionFlags(_lava->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);

        // The character, hanging at the start point.
        _character = std::make_unique<btCompoundShape>(true);
        _capsule = std::make_unique<btCapsuleShape>(0.3f, 1.0f);
        _leg = std::make_unique<btBoxShape>(btVector3(0.22f, 0.3f, 0.15f));
        _head = std::make_unique<btSphereShape>(0.21f);
        _character->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.8f, 0)), _capsule.get());
        _character->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0)), _leg.get());
        _character->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, kHeadHeight, 0)), _head.get());
        _player = AddKinematic(*_character, btTransform(btQuaternion::getIdentity(), plan.start));
    }

    ~RawStage()
    {
        for (auto it = _objects.rbegin(); it != _objects.rend(); ++it) {
            _world.removeCollisionObject(it->get());
        }
    }

    RawStage(const RawStage&) = delete;
    RawStage& operator=(const RawStage&) = delete;

    /// The whole stage, frame by frame; returns the touching contacts read over it.
    int Run()
    {
        const int points = static_cast<int>(_plan.stroke.size());
        const int start = _plan.strokeStart;
        const int pace = _plan.framesPerPoint;
        const int release = start + (points - 1) * pace + 1;
        const int end = release + kPlayFrames + kResultFrames;
        double clock = 0.0;
        double stepped = 0.0;
        int contacts = 0;
        for (int frame = 1; frame <= end; ++frame) {
            if (frame > start && frame <= release && (frame - start - 1) % pace == 0) {
                AddPoint((frame - start - 1) / pace);
            }
            if (frame == release) {
                Release();
            }
            if (frame > release) {
                Breathe(static_cast<float>(frame - release) * static_cast<float>(kFrame));
            }
            if (frame > release && frame <= release + kPlayFrames) {
                const float t = static_cast<float>(frame - release) / static_cast<float>(kPlayFrames);
                MoveKinematic(*_lava, LavaPose(kLavaStart + t * (_plan.lavaHeight - kLavaStart)));
            }
            clock += kFrame;
            while (stepped + kStep <= clock + 1e-9) {
                _world.stepSimulation(kStep, 0, kStep);
                stepped += kStep;
                contacts += TouchingPairs();
            }
        }
        return contacts;
    }

private:
    static btTransform LavaPose(float top)
    {
        return btTransform(btQuaternion::getIdentity(), btVector3(0.0f, top - 7.0f, 0.0f));
    }

    btCollisionObject* AddStatic(std::unique_ptr<btCollisionShape> shape, const btTransform& pose)
    {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(pose);
        object->setFriction(kSideFriction);
        _world.addCollisionObject(object.get());
        btCollisionObject* raw = object.get();
        _shapes.push_back(std::move(shape));
        _objects.push_back(std::move(object));
        return raw;
    }

    btRigidBody* AddKinematic(btCollisionShape& shape, const btTransform& pose)
    {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &shape);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(pose);
        body->setFriction(kSideFriction);
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
        _world.addRigidBody(body.get());
        btRigidBody* raw = body.get();
        _objects.push_back(std::move(body));
        return raw;
    }

    static void MoveKinematic(btRigidBody& body, const btTransform& pose)
    {
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
    }

    /// The character's head sphere follows its bone, which the idle animation moves every frame
    /// (a breath every 2 s, the head 1 cm lower at its deepest): the moved part is written into the
    /// compound and the body woken, so that its contacts are found where the part now is.
    void Breathe(float seconds)
    {
        const float depth = 0.005f * (1.0f - std::cos(SIMD_PI * seconds));
        _character->updateChildTransform(2, btTransform(btQuaternion::getIdentity(), btVector3(0, kHeadHeight - depth, 0)));
        _player->activate(true);
    }

    /// A point of the stroke: the ground-stop ray from the last point, then the segment's capsule.
    void AddPoint(int index)
    {
        const btVector3& point = _plan.stroke[static_cast<std::size_t>(index)];
        if (index == 0) {
            return;
        }
        const btVector3& last = _plan.stroke[static_cast<std::size_t>(index - 1)];
        btCollisionWorld::ClosestRayResultCallback ray(last, point);
        _world.rayTest(last, point, ray);
        const btVector3 d = point - last;
        const float length = d.length();
        const float heading = std::atan2(d.y(), d.x());
        std::unique_ptr<btCollisionShape> shape;
        if (length > 2.0f * kTubeRadius) {
            shape = std::make_unique<btCapsuleShape>(kTubeRadius, length - 2.0f * kTubeRadius);
        } else {
            shape = std::make_unique<btSphereShape>(kTubeRadius);
        }
        const btTransform local(btQuaternion(btVector3(0, 0, 1), heading - SIMD_HALF_PI), 0.5f * (last + point));
        _segments.push_back(AddStatic(std::move(shape), local));
        _segmentPoses.push_back(local);
    }

    /// The stroke is released: its capsules become one body (unless the stage has none) and the
    /// character starts to fall.
    void Release()
    {
        if (_plan.body && !_segments.empty()) {
            _tube = std::make_unique<btCompoundShape>(true);
            for (std::size_t i = 0; i < _segments.size(); ++i) {
                _world.removeCollisionObject(_segments[i]);
                _tube->addChildShape(_segmentPoses[i], _segments[i]->getCollisionShape());
            }
            std::vector<btScalar> masses(_segments.size(), 100.0f / static_cast<btScalar>(_segments.size()));
            btTransform principal;
            btVector3 inertia;
            _tube->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
            for (int i = 0; i < _tube->getNumChildShapes(); ++i) {
                _tube->updateChildTransform(i, principal.inverse() * _tube->getChildTransform(i), false);
            }
            _tube->recalculateLocalAabb();
            btRigidBody::btRigidBodyConstructionInfo info(100.0f, nullptr, _tube.get(), inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setCenterOfMassTransform(principal);
            body->setLinearFactor(btVector3(1, 1, 0));
            body->setAngularFactor(btVector3(0, 0, 1));
            body->setCcdMotionThreshold(0.5f * kTubeRadius);
            body->setCcdSweptSphereRadius(0.4f * kTubeRadius);
            body->setFriction(kSideFriction);
            body->setSleepingThresholds(kSleepSpeed, kSleepSpeed);
            body->setDamping(0.0f, kAngularDamping);
            _world.addRigidBody(body.get());
            _objects.push_back(std::move(body));
        }
        // The character turns dynamic where it hangs.
        _world.removeRigidBody(_player);
        btVector3 inertia;
        _character->calculateLocalInertia(1.0f, inertia);
        _player->setMassProps(1.0f, btVector3(0, 0, 0));
        _player->setCollisionFlags(_player->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        _player->setLinearFactor(btVector3(1, 1, 0));
        _player->setAngularFactor(btVector3(0, 0, 0));
        _player->setCcdMotionThreshold(0.15f);
        _player->setCcdSweptSphereRadius(0.12f);
        _player->setSleepingThresholds(kSleepSpeed, kSleepSpeed);
        _player->setDamping(0.0f, kAngularDamping);
        _player->forceActivationState(ACTIVE_TAG);
        _world.addRigidBody(_player);
    }

    int TouchingPairs()
    {
        int touching = 0;
        for (int i = 0; i < _dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* manifold = _dispatcher.getManifoldByIndexInternal(i);
            for (int p = 0; p < manifold->getNumContacts(); ++p) {
                if (manifold->getContactPoint(p).getDistance() <= 0.0f) {
                    ++touching;
                    break;
                }
            }
        }
        return touching;
    }

    const StagePlan& _plan;
    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher{&_configuration};
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world{&_dispatcher, &_broadphase, &_solver, &_configuration};
    std::vector<std::unique_ptr<btCollisionShape>> _shapes;
    std::vector<std::unique_ptr<btCollisionObject>> _objects;
    std::unique_ptr<btBoxShape> _lavaShape;
    std::unique_ptr<btCompoundShape> _character;
    std::unique_ptr<btCapsuleShape> _capsule;
    std::unique_ptr<btBoxShape> _leg;
    std::unique_ptr<btSphereShape> _head;
    std::unique_ptr<btCompoundShape> _tube;
    std::vector<btCollisionObject*> _segments;
    std::vector<btTransform> _segmentPoses;
    btRigidBody* _lava = nullptr;
    btRigidBody* _player = nullptr;
};

int Usage()
{
    std::fprintf(stderr, "usage: raw_stage --stage N [--stages K] [--as-shipped] [--content DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int stage = 0;
    int stages = 1;
    bool asShipped = false;
    std::string content = PELORIN_CONTENT_DIR;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--stage") == 0 && hasValue) {
            stage = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--stages") == 0 && hasValue) {
            stages = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--as-shipped") == 0) {
            asShipped = true;
        } else if (std::strcmp(argv[i], "--content") == 0 && hasValue) {
            content = argv[++i];
        } else {
            return Usage();
        }
    }
    if (stage <= 0 || stages <= 0) {
        return Usage();
    }
    StagePlan plan;
    try {
        if (!LoadPlan(content, stage, asShipped, plan)) {
            return 2;
        }
    } catch (const Json::exception& error) {
        std::fprintf(stderr, "raw_stage: stage %d: %s\n", stage, error.what());
        return 2;
    }
    int contacts = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < stages; ++i) {
        RawStage raw(plan);
        contacts += raw.Run();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("{\"stage\": %d, \"stages\": %d, \"wallSeconds\": %.6f, \"perStageMs\": %.4f, \"contacts\": %d}\n", stage,
                stages, seconds, 1000.0 * seconds / stages, contacts);
    return 0;
}
