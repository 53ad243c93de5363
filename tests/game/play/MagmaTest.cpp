#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameSettings.h"
#include "game/core/StageFile.h"
#include "game/play/MagmaPresenter.h"
#include "tests/game/GameSceneFixture.h"

namespace {

using PEL::Definition::PelorinGamePhase;
using Fixture = test::GameSceneFixture;

class MagmaTest : public test::GameSceneFixture {
protected:
    engine::GameObject& Magma() { return *Scene().Find("Magma"); }
    float LavaY() { return Magma().transform().Position().y; }

    /// A ball that drops into the lava from just above its surface.
    engine::GameObject& Drop(const std::string& name, const std::string& tag, float x)
    {
        engine::GameObject& ball = Scene().CreateObject(name);
        ball.SetTag(tag);
        ball.transform().SetPosition({x, LavaY() + 0.6f, 0.0f});
        ball.AddComponent<engine::Rigidbody>();
        ball.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
        return ball;
    }
    int SmokeCount() { return static_cast<int>(context.Scenes().FindAll<engine::ParticleSystem>().size()); }
    int GameOverCount()
    {
        int count = 0;
        for (const auto& entry : phases) {
            count += entry.phase == PelorinGamePhase::GameOver ? 1 : 0;
        }
        return count;
    }
};

TEST_F(MagmaTest, RisesToTheStageHeightInThreeSecondsFromTheRelease)
{
    Load(2);
    EXPECT_FLOAT_EQ(Core::GameSettings::MagmaSpeed, 3.0f);  // 0 becomes the default at creation
    const float start = LavaY();
    EXPECT_FLOAT_EQ(start, PEL::Data::StageField::kLavaStartHeight);
    context.StepSeconds(1.0);
    EXPECT_FLOAT_EQ(LavaY(), start);  // still until play begins

    Manager().FinishDraw();
    context.StepSeconds(0.5);
    EXPECT_GT(LavaY(), start);
    context.StepSeconds(2.3);
    EXPECT_LT(LavaY(), -1.0f);
    context.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(LavaY(), -1.0f);  // stage 1's height, reached before the clear at 7 s
    context.StepSeconds(5.0);
    EXPECT_FLOAT_EQ(LavaY(), -1.0f);
    EXPECT_EQ(Phase(), PelorinGamePhase::ShowResult);
}

// Between its ends the rise follows the tween's default out-quad curve: fast at first, slowing
// to a stop at the stage height (a quarter of the time in: 44 % of the way, half: 75 %).
TEST_F(MagmaTest, RisesOnTheOutQuadCurve)
{
    Load(2);
    const float start = LavaY();
    const float height = -1.0f;
    const double duration = Core::GameSettings::MagmaSpeed;
    Manager().FinishDraw();
    const double released = context.GetClock().time;
    constexpr double kFrame = 1.0 / 60.0;
    for (const double fraction : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(fraction);
        context.driver.RunUntil([&] { return context.GetClock().time - released >= fraction * duration - 1e-9; }, 1000);
        // The tween may start on the frame after the release: the lava is within one frame of the curve.
        const auto curve = [&](double t) {
            const double u = std::clamp(t / duration, 0.0, 1.0);
            return start + (height - start) * static_cast<float>(1.0 - (1.0 - u) * (1.0 - u));
        };
        const double elapsed = context.GetClock().time - released;
        EXPECT_LE(LavaY(), curve(elapsed) + 1e-4f);
        EXPECT_GE(LavaY(), curve(elapsed - kFrame) - 1e-4f);
    }
}

TEST_F(MagmaTest, InJumpModeTheRiseWaitsOneSecond)
{
    Core::GameSettings::Jump = true;
    Core::GameSettings::MagmaSpeed = 2.0f;
    prefs.SetInt("StageNo", 2);
    Load(2);
    const float start = LavaY();
    Manager().FinishDraw();
    context.StepSeconds(0.95);
    EXPECT_FLOAT_EQ(LavaY(), start);
    context.StepSeconds(0.3);
    EXPECT_GT(LavaY(), start);
    context.StepSeconds(1.9);
    EXPECT_FLOAT_EQ(LavaY(), -2.0f);
}

struct EntryCase {
    const char* name;
    const char* tag;
    PelorinGamePhase phaseBefore;
    PelorinGamePhase phaseAfter;
    int smoke;
};

void PrintTo(const EntryCase& c, std::ostream* out)
{
    *out << c.name << " tagged " << c.tag << " in " << PEL::Definition::PhaseName(c.phaseBefore);
}

class MagmaEntryTest : public MagmaTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(MagmaEntryTest, PlayerEntriesLoseOnlyWhilePlayingAndLegsSmokeAlways)
{
    const EntryCase c = GetParam();
    Load(1);
    Controller()->SetPhase(c.phaseBefore);
    Drop(c.name, c.tag, 0.0f);
    context.StepSeconds(0.3);
    EXPECT_EQ(Phase(), c.phaseAfter);
    EXPECT_EQ(SmokeCount(), c.smoke);
    if (c.smoke > 0) {
        engine::GameObject* smoke = Scene().Find("SmokeEffect");
        ASSERT_NE(smoke, nullptr);
        // Placed on the ball's bounds, at the point nearest the lava object's position.
        EXPECT_NEAR(smoke->transform().Position().x, 0.0f, 1e-4);
        EXPECT_LT(smoke->transform().Position().y, LavaY() + 0.6f);
        // The effect plays and removes itself.
        context.StepSeconds(2.0);
        EXPECT_EQ(SmokeCount(), 0);
        EXPECT_EQ(Scene().Find("SmokeEffect"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Magma, MagmaEntryTest,
    ::testing::Values(EntryCase{"leg", "Player", PelorinGamePhase::Playing, PelorinGamePhase::GameOver, 1},
                      EntryCase{"body", "Player", PelorinGamePhase::Playing, PelorinGamePhase::GameOver, 0},
                      EntryCase{"leg", "Player", PelorinGamePhase::ShowResult, PelorinGamePhase::ShowResult, 1},
                      EntryCase{"leg", "Player", PelorinGamePhase::Draw, PelorinGamePhase::Draw, 1},
                      EntryCase{"DrawMesh", "Line", PelorinGamePhase::Playing, PelorinGamePhase::Playing, 0},
                      EntryCase{"leg", "Untagged", PelorinGamePhase::Playing, PelorinGamePhase::Playing, 0}),
    [](const ::testing::TestParamInfo<EntryCase>& info) {
        return std::string(info.param.name) + "Tagged" + info.param.tag + "In" +
               PEL::Definition::PhaseName(info.param.phaseBefore);
    });

TEST_F(MagmaTest, TwoPlayerCollidersInOneStepLoseOnce)
{
    Load(1);
    Controller()->SetPhase(PelorinGamePhase::Playing);
    RecordPhases();
    Drop("leg", "Player", -1.0f);
    Drop("arm", "Player", 1.0f);
    context.StepSeconds(0.3);
    EXPECT_EQ(GameOverCount(), 1);
    EXPECT_EQ(Phase(), PelorinGamePhase::GameOver);
    context.StepSeconds(3.0);
    EXPECT_EQ(Phase(), PelorinGamePhase::ShowResultGameOver);
}

} // namespace

namespace {

TEST_F(MagmaTest, LavaRisingOverTheCharacterLosesTheStage)
{
    // The floor's top at -2, just above the lava; the lava rises to 1, over the character.
    Load(1, [](int n) {
        PEL::Data::StageData stage = test::TestStage(n, 1.0f);
        stage.ground[0].position.y = -2.5f;
        return stage;
    });
    RecordPhases();
    Manager().FinishDraw();  // the character drops towards the floor while the lava comes up
    context.StepSeconds(7.5);
    const auto over = Find(PelorinGamePhase::GameOver);
    ASSERT_TRUE(over);
    EXPECT_LT(over->time - Find(PelorinGamePhase::Playing)->time, 3.0);
    // The character's "leg" went in: smoke where it entered.
    nlohmann::json state;
    Magma().GetComponent<PEL::Presenter::MagmaPresenter>()->DumpState(state);
    EXPECT_GE(state["smokeCount"].get<int>(), 1);
    EXPECT_FALSE(Find(PelorinGamePhase::GameClear));
    const auto failed = Find(PelorinGamePhase::ShowResultGameOver);
    ASSERT_TRUE(failed);
    EXPECT_NEAR(failed->time - over->time, 3.0, 1e-9);
}

} // namespace
