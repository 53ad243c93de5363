#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Grounder.h"
#include "engine/anim/PhysicsPuppet.h"
#include "engine/di/Container.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GamePhaseDomain.h"
#include "game/core/GameSettings.h"
#include "game/core/PelorinGamePhase.h"
#include "game/drawing/CreateDrawMesh.h"
#include "game/player/CreatePlayer.h"
#include "game/player/HeadColliderPresenter.h"
#include "game/player/PlayerPresenter.h"
#include "tests/game/GameSceneFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using PEL::Definition::PelorinGamePhase;
using PEL::Presenter::PlayerParts;
using test::GameSceneFixture;

constexpr glm::vec3 kStart{1.0f, 2.0f, 0.0f};

/// A stage of its own: a line under the start point (tag given by the test), the character and
/// a scene container with the phase. Phases are recorded with the frame they came in.
class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override { Core::GameSettings::Reset(); }
    void TearDown() override { Core::GameSettings::Reset(); }

    /// The line lies `lineDrop` below the start point (0: the character stands on it there).
    void Load(const std::string& lineTag = "Line", float lineDrop = 0.0f)
    {
        world.SetGravity({0.0f, -30.0f, 0.0f});
        context.engine.SetPhysics(&world);
        context.Scenes().Register("PlayerTest", [this, lineTag, lineDrop](engine::Scene& scene) {
            container = engine::Container::CreateForScene(scene, [](engine::Container& c) {
                c.BindInterfacesAndSelfTo<GPM::GamePhaseDomain>().AsSingle();
            });
            engine::GameObject& line = scene.CreateObject("Line");
            line.SetTag(lineTag);
            line.SetLayer(3);
            line.transform().SetPosition(kStart - glm::vec3(0.0f, 0.2f + lineDrop, 0.0f));
            line.AddComponent<engine::BoxCollider>().SetSize({6.0f, 0.4f, 2.0f});
            parts = PEL::Presenter::CreatePlayer(scene, {0.0f, 30.0f, 0.0f});
            parts.presenter->_startPosition = [] { return std::optional<glm::vec3>(kStart); };
        });
        context.Scenes().LoadSceneNow("PlayerTest");
        phase = container->Resolve<GPM::GamePhaseDomain>();
        subscription = phase->ObservablePhase<PelorinGamePhase>().Subscribe([this](const PelorinGamePhase& p) {
            phases.emplace_back(context.GetClock().frameCount, p);
        });
    }

    void SetPhase(PelorinGamePhase p) { phase->SetPhase(p); }
    PelorinGamePhase Phase() const { return phase->Phase<PelorinGamePhase>(); }
    glm::vec3 Position() const { return parts.root->transform().Position(); }

    test::SceneTestContext context;
    engine::PhysicsWorld world;
    std::shared_ptr<engine::Container> container;
    std::shared_ptr<GPM::GamePhaseDomain> phase;
    engine::rx::Disposable subscription;
    std::vector<std::pair<std::int64_t, PelorinGamePhase>> phases;
    PlayerParts parts;
};

// The character faces the camera (which looks along +z from in front of the drawing plane): the
// eyes, nose and mouth lie on the head's camera side, and the parts that shape the body are
// looks only, so the only colliders under the character are its capsule, legs and head.
TEST_F(PlayerFixture, TheFaceLooksTowardsTheCameraAndTheLooksAddNoCollider)
{
    Load();
    engine::Transform& model = parts.model->transform();
    const float head = model.Find("Hips/Spine/Head/HeadMesh")->Position().z;
    for (const char* part : {"EyeMesh.L", "EyeMesh.R", "EyeWhite.L", "Nose", "Mouth"}) {
        const engine::Transform* found = model.Find(std::string("Hips/Spine/Head/") + part);
        ASSERT_NE(found, nullptr) << part;
        EXPECT_LT(found->Position().z, head - 0.1f) << part << " is not on the camera side";
    }
    EXPECT_EQ(parts.root->GetComponentsInChildren<engine::Collider>().size(), 3u);
}

TEST_F(PlayerFixture, NormalModeHangsThenLandsOnTheLine)
{
    Load();
    context.Step(30);
    // Until play begins: at height 13.2 above the start point, still.
    EXPECT_FALSE(parts.presenter->IsJump());
    EXPECT_EQ(Position(), glm::vec3(kStart.x, 13.2f, kStart.z));
    EXPECT_FALSE(parts.animator->GetBool("Idle"));

    SetPhase(PelorinGamePhase::Playing);
    context.StepSeconds(1.5);
    EXPECT_TRUE(parts.presenter->IsStarted());
    EXPECT_NEAR(Position().y, kStart.y, 0.05f);
    EXPECT_TRUE(parts.animator->GetBool("Idle"));
    EXPECT_EQ(parts.animator->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(parts.grounder->Weight(), 1.0f);
    // Normal mode never jumps.
    EXPECT_FALSE(parts.presenter->IsJumping());
    EXPECT_EQ(Phase(), PelorinGamePhase::Playing);
}

TEST_F(PlayerFixture, GroundNotTaggedLineIsNoLanding)
{
    Load("Ground");
    context.Step(2);
    SetPhase(PelorinGamePhase::Playing);
    context.StepSeconds(1.5);
    EXPECT_NEAR(Position().y, kStart.y, 0.05f); // it stands there...
    EXPECT_FALSE(parts.presenter->IsStarted()); // ...but has not landed
    EXPECT_FALSE(parts.animator->GetBool("Idle"));
    EXPECT_EQ(parts.grounder->Weight(), 0.0f);
}

TEST_F(PlayerFixture, JumpModeStartsPlayJumpsFallsSlowlyAndLands)
{
    Core::GameSettings::Jump = true;
    Core::GameSettings::SlowFall = true;
    // The start point is in mid-air, as in every stage: the line waits 4 below it.
    Load("Line", 4.0f);
    EXPECT_EQ(Core::GameSettings::JumpPower, 30.0f);
    EXPECT_TRUE(parts.presenter->IsJump());

    // First frame (frame 0): "Idle"; one frame later the character itself starts play.
    context.Step(1);
    EXPECT_TRUE(parts.animator->GetBool("Idle"));
    context.Step(1);
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(phases.back(), std::make_pair(std::int64_t{1}, PelorinGamePhase::Playing));
    EXPECT_EQ(parts.body->Constraints(),
              engine::RigidbodyConstraints::FreezeRotation | engine::RigidbodyConstraints::FreezePositionX |
                  engine::RigidbodyConstraints::FreezePositionZ);

    // Held at the start point until the take-off; then up: the take-off event turned it and gave
    // it 30 of momentum (mass 1), from the start point.
    float top = 0.0f;
    float lowestBeforeTop = kStart.y;
    bool slow = false;
    for (int frame = 0; frame < 60 * 8 && !parts.presenter->IsStarted(); ++frame) {
        context.Step(1);
        top = std::max(top, Position().y);
        if (!parts.presenter->IsFalling()) {
            lowestBeforeTop = std::min(lowestBeforeTop, Position().y);
        }
        slow = slow || world.Gravity().y == -3.0f;
        if (parts.presenter->IsFalling() && !parts.presenter->IsStarted()) {
            EXPECT_EQ(world.Gravity(), glm::vec3(0.0f, -3.0f, 0.0f));
        }
    }
    EXPECT_GT(lowestBeforeTop, kStart.y - 0.05f); // no drop before the jump
    EXPECT_NEAR(top - kStart.y, 15.0f, 1.0f);     // v^2 / 2g with v = 30, g = 30
    EXPECT_TRUE(slow);
    EXPECT_TRUE(parts.presenter->IsStarted());
    EXPECT_FALSE(parts.presenter->IsJumping());
    EXPECT_EQ(world.Gravity(), glm::vec3(0.0f, -30.0f, 0.0f));
    EXPECT_NEAR(parts.root->transform().EulerAngles().y, 180.0f, 0.01f);
    context.StepSeconds(0.5);
    EXPECT_NEAR(Position().y, kStart.y - 4.0f, 0.05f); // on the line
    EXPECT_EQ(parts.animator->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(parts.grounder->Weight(), 1.0f);
}

// In jump mode the body goes straight up (x, z and every rotation locked) until ten frames after
// the take-off, then moves in the drawing plane (only z and the rotations locked).
TEST_F(PlayerFixture, JumpModeRisesStraightThenMovesInThePlaneTenFramesAfterTakeOff)
{
    namespace C = engine::RigidbodyConstraints;
    constexpr int kVerticalOnly = C::FreezeRotation | C::FreezePositionX | C::FreezePositionZ;
    constexpr int kPlaneMotion = C::FreezeRotation | C::FreezePositionZ;
    Core::GameSettings::Jump = true;
    Load();
    std::int64_t takeOff = -1;
    std::int64_t plane = -1;
    float before = 0.0f;
    for (int frame = 0; frame < 240 && plane < 0; ++frame) {
        context.Step(1);
        const std::int64_t now = context.GetClock().frameCount;
        // The take-off impulse: the vertical speed jumps up within one frame.
        const float vy = parts.body->Velocity().y;
        if (takeOff < 0 && vy - before > 5.0f) {
            takeOff = now;
        }
        before = vy;
        if (Phase() != PelorinGamePhase::Playing) {
            continue;
        }
        if (takeOff >= 0 && parts.body->Constraints() == kPlaneMotion) {
            plane = now;
        } else {
            EXPECT_EQ(parts.body->Constraints(), kVerticalOnly) << "frame " << now;
            EXPECT_FALSE(parts.presenter->IsJumping()) << "frame " << now;
        }
    }
    ASSERT_GE(takeOff, 0) << "no take-off";
    ASSERT_GE(plane, 0) << "never free in the plane";
    EXPECT_EQ(plane - takeOff, 10);
    EXPECT_TRUE(parts.presenter->IsJumping());
}

TEST_F(PlayerFixture, ALineOnTheHeadEndsTheStageOnceAndThePuppetTakesOver)
{
    Load();
    context.Step(2);
    SetPhase(PelorinGamePhase::Playing);
    context.StepSeconds(1.0);
    ASSERT_TRUE(parts.presenter->IsStarted());
    const glm::vec3 hips = parts.model->transform().Find("Hips")->Position();

    // A falling line hits the head: GameOver, in any phase, once.
    SetPhase(PelorinGamePhase::GameClear);
    engine::GameObject& scene = *parts.root;
    engine::GameObject& line = scene.GetScene().CreateObject("Falling");
    line.SetTag("Line");
    line.transform().SetPosition(Position() + glm::vec3(0.0f, 3.5f, 0.0f));
    line.AddComponent<engine::BoxCollider>().SetSize({2.0f, 0.3f, 0.6f});
    line.AddComponent<engine::Rigidbody>();
    context.StepSeconds(1.0);
    const auto gameOvers = std::count_if(phases.begin(), phases.end(), [](const auto& p) {
        return p.second == PelorinGamePhase::GameOver;
    });
    EXPECT_EQ(gameOvers, 1);
    EXPECT_FALSE(parts.head->Enabled());

    // Colliders off, capsule and first body gone, the puppet driving the bones.
    EXPECT_FALSE(parts.leg->gameObject().ActiveSelf());
    EXPECT_FALSE(parts.head->gameObject().ActiveSelf());
    EXPECT_EQ(parts.root->GetComponent<engine::CapsuleCollider>(), nullptr);
    EXPECT_TRUE(parts.puppet->ActiveSelf());
    EXPECT_TRUE(parts.physicsPuppet->IsDriving());
    EXPECT_FALSE(parts.animator->Enabled());
    const glm::vec3 fallen = parts.model->transform().Find("Hips")->Position();
    EXPECT_GT(glm::length(fallen - hips), 0.3f);
    EXPECT_GT(fallen.y, kStart.y - 0.5f); // it lies on the line
}

TEST_F(PlayerFixture, GameOverWhileFallingAddsAFallbackBodyWhenNothingIsBelow)
{
    Load();
    context.Step(2);
    SetPhase(PelorinGamePhase::Playing);
    context.Step(5);
    SetPhase(PelorinGamePhase::GameOver);
    context.Step(30);
    engine::Rigidbody* body = parts.presenter->Body();
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body, parts.body);
    EXPECT_EQ(body->Constraints(), engine::RigidbodyConstraints::FreezeRotationY |
                                       engine::RigidbodyConstraints::FreezeRotationZ |
                                       engine::RigidbodyConstraints::FreezePositionZ);
    // Play reached again, and the jump impulse, leave the missing first body alone.
    parts.presenter->Play();
    parts.presenter->OnJump();
    context.Step(12);
}

TEST_F(PlayerFixture, DelayMethodCountsFrames)
{
    Load();
    std::vector<std::int64_t> calls;
    parts.presenter->DelayMethod(0, [&] { calls.push_back(-1); });
    EXPECT_EQ(calls, (std::vector<std::int64_t>{-1}));
    context.Step(1);
    const std::int64_t from = context.GetClock().frameCount;
    parts.presenter->DelayMethod(3, [&] { calls.push_back(context.GetClock().frameCount); });
    context.Step(5);
    EXPECT_EQ(calls, (std::vector<std::int64_t>{-1, from + 3}));
}

/// In the game: a stroke drawn through the head of the hanging character ends the stage when it
/// is released, although the two met while neither could move.
TEST_F(GameSceneFixture, AStrokeThroughTheHangingHeadEndsTheStageAtRelease)
{
    Load(1);
    context.Step(2);
    auto* head = context.Scenes().FindFirst<PEL::Presenter::HeadColliderPresenter>();
    auto* drawer = context.Scenes().FindFirst<PEL::Presenter::CreateDrawMesh>();
    ASSERT_TRUE(head && drawer);
    const glm::vec3 at = head->transform().Position();
    drawer->Down(at - glm::vec3(1.5f, 0.0f, 0.0f));
    drawer->Stay(at);
    drawer->Stay(at + glm::vec3(1.5f, 0.0f, 0.0f));
    context.Step(10);
    RecordPhases();

    drawer->Up();
    context.StepSeconds(0.5);
    const auto playing = Find(PelorinGamePhase::Playing);
    const auto lost = Find(PelorinGamePhase::GameOver);
    ASSERT_TRUE(playing && lost);
    EXPECT_LE(lost->frame - playing->frame, 2);
}

} // namespace
