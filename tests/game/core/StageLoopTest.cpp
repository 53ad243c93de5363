/*
 * Drives the stage loop in a loaded game scene by stepping its clock: drawing, playing, clearing
 * or losing, the result, and the move to another stage. Load builds the scene with a given number
 * of stages, FinishDraw stands in for a completed stroke, and the phases noted after RecordPhases
 * are looked up by Find. The stage number travels through the preference store: a scene load reads
 * it, and NextStage or PreStage writes it and requests a reload, which the following step carries
 * out. The last test checks the camera's framing instead, under screen sizes it sets globally and
 * resets at the end.
 */
#include "game/core/StageFieldCamera.h"
#include <gtest/gtest.h>

#include <ostream>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/GameDataManager.h"
#include "game/core/StageManager.h"
#include "game/drawing/DrawMesh.h"
#include "tests/game/GameSceneFixture.h"

namespace {

using PEL::Definition::PelorinGamePhase;
using Fixture = test::GameSceneFixture;

/// The stored stage number as a fresh store opened on the same folder reads it: what a restart of
/// the game would see.
std::int32_t StoredOnDisk(const std::filesystem::path& folder)
{
    // A second store sees what was written to the folder, so a number held only in the running
    // store's memory would not pass.
    engine::PreferenceStore reopened;
    (void)reopened.Open(folder);
    // The default of -1 is no stage number, so a missing key cannot be mistaken for a stored
    // stage.
    return reopened.GetInt(PEL::Presenter::GameDataManager::kStageNoKey, -1);
}

TEST_F(Fixture, FreshInstallShowsStageOneInDrawWithTheGameGravity)
{
    Load(5);
    EXPECT_EQ(Manager().StageNo(), 1);
    EXPECT_EQ(ActiveStages(), std::vector<std::string>{"Stage01"});
    EXPECT_EQ(Phase(), PelorinGamePhase::Draw);
    EXPECT_EQ(physics.Gravity(), glm::vec3(0.0f, -30.0f, 0.0f));
    ASSERT_NE(Manager().GetCurrentStage(), nullptr);
    EXPECT_FLOAT_EQ(Manager().GetCurrentStage()->HeightMagma(), -1.0f);
    EXPECT_EQ(Manager().GetCurrentStage()->JumpStartPosition(), glm::vec3(0.0f, 5.0f, 0.0f));
}

TEST_F(Fixture, StoredNumberChoosesTheStage)
{
    // The number has to be stored before Load, because the stage is chosen while the scene loads.
    prefs.SetInt("StageNo", 3);
    Load(5);
    EXPECT_EQ(Manager().StageNo(), 3);
    EXPECT_EQ(ActiveStages(), std::vector<std::string>{"Stage03"});
    // Stage one has -1 here and stage three -3, so the stage data follows the stored number along
    // with the active object.
    EXPECT_FLOAT_EQ(Manager().GetCurrentStage()->HeightMagma(), -3.0f);
}

TEST_F(Fixture, SurvivingSevenSecondsClearsAndShowsTheResultOneFrameLater)
{
    Load(2);
    RecordPhases();
    // Frames spent drawing must not count towards the seven seconds, which run from the start of
    // play.
    context.Step(10);
    Manager().FinishDraw();
    const auto playing = Find(PelorinGamePhase::Playing);
    ASSERT_TRUE(playing);
    // 6.9 s stops just short of the clear; the 0.5 s below brings play to 7.4 s, past both the
    // clear and the result.
    context.StepSeconds(6.9);
    EXPECT_EQ(Phase(), PelorinGamePhase::Playing);
    context.StepSeconds(0.5);
    const auto clear = Find(PelorinGamePhase::GameClear);
    const auto result = Find(PelorinGamePhase::ShowResult);
    ASSERT_TRUE(clear);
    ASSERT_TRUE(result);
    // The tolerance is far smaller than a frame, so a clear that came one frame late would fail.
    EXPECT_NEAR(clear->time - playing->time, 7.0, 1e-9);
    EXPECT_EQ(result->frame, clear->frame + 1);
    EXPECT_FALSE(Find(PelorinGamePhase::GameOver));
}

TEST_F(Fixture, LostJustBeforeTheClearShowsTheFailedResultThreeSecondsLater)
{
    Load(2);
    RecordPhases();
    Manager().FinishDraw();
    context.Step(1);
    const double playingTime = Find(PelorinGamePhase::Playing)->time;
    // Lost 6.9 s into play: the 7-second check then finds GameOver and does not clear.
    context.driver.RunUntil([&] { return context.GetClock().time - playingTime >= 6.9 - 1e-9; }, 1000);
    Controller()->SetPhase(PelorinGamePhase::GameOver);
    const auto over = Find(PelorinGamePhase::GameOver);
    ASSERT_TRUE(over);
    // The loss comes at about 6.9 s of play. Four more seconds reach 10.9 s, which covers the
    // clear check at 7.0 s and the failed result at 9.9 s.
    context.StepSeconds(4.0);
    EXPECT_FALSE(Find(PelorinGamePhase::GameClear));
    const auto failed = Find(PelorinGamePhase::ShowResultGameOver);
    ASSERT_TRUE(failed);
    EXPECT_NEAR(failed->time - over->time, 3.0, 1e-9);
    EXPECT_EQ(Phase(), PelorinGamePhase::ShowResultGameOver);
}

// The drawn object is stopped when the stage ends, whichever way it ends.
TEST_F(Fixture, TheDrawnObjectStopsWhenTheStageIsClearedOrLost)
{
    Load(1);
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "cleared" : "lost");
        if (!cleared) {
            context.Scenes().LoadSceneNow(game::kGameSceneName); // a fresh attempt
        }
        auto& drawn = Scene().CreateObject("DrawMesh").AddComponent<PEL::Presenter::DrawMesh>();
        Manager().FinishDraw();
        // 6.5 s is still play; the 0.6 s added in the cleared pass makes 7.1 s, enough for the
        // clear and the result one frame after it.
        context.StepSeconds(6.5);
        ASSERT_EQ(Phase(), PelorinGamePhase::Playing);
        EXPECT_FALSE(drawn.IsStop());
        if (cleared) {
            context.StepSeconds(0.6);
            ASSERT_EQ(Phase(), PelorinGamePhase::ShowResult);
        } else {
            Controller()->SetPhase(PelorinGamePhase::GameOver);
        }
        // In the lost pass no frame runs between SetPhase and this check, so the stop has to
        // happen within the phase change itself.
        EXPECT_TRUE(drawn.IsStop());
    }
}

TEST_F(Fixture, NothingAdvancesAtTimeScaleZero)
{
    Load(1);
    RecordPhases();
    Manager().FinishDraw();
    context.StepSeconds(3.0);
    context.engine.SetTimeScale(0.0);
    // Thirty seconds of frames would be far more than enough to clear if the survival timer
    // ignored the time scale.
    context.StepSeconds(30.0);
    EXPECT_EQ(Phase(), PelorinGamePhase::Playing);
    context.engine.SetTimeScale(1.0);
    // Only scaled time counts: 3.0 s before the pause and 4.1 s after it make 7.1 s.
    context.StepSeconds(4.1);
    EXPECT_EQ(Phase(), PelorinGamePhase::ShowResult);

    // The failed screen's timer stands still too.
    Controller()->SetPhase(PelorinGamePhase::GameOver);
    context.engine.SetTimeScale(0.0);
    context.StepSeconds(10.0);
    EXPECT_EQ(Phase(), PelorinGamePhase::GameOver);
    context.engine.SetTimeScale(1.0);
    context.StepSeconds(3.1);
    EXPECT_EQ(Phase(), PelorinGamePhase::ShowResultGameOver);
}

TEST_F(Fixture, StrokeFinishedAfterTheStageEndedStartsNothing)
{
    Load(1);
    for (PelorinGamePhase ended : {PelorinGamePhase::GameOver, PelorinGamePhase::GameClear, PelorinGamePhase::ShowResult,
                                   PelorinGamePhase::ShowResultGameOver}) {
        SCOPED_TRACE(PEL::Definition::PhaseName(ended));
        // The recorded phases outlive the scene reload, so each pass empties them to keep the
        // count below its own.
        phases.clear();
        context.Scenes().LoadSceneNow(game::kGameSceneName);
        Controller()->SetPhase(ended);
        // Recording starts after the ending phase is set. Subscribing delivers the current phase
        // at once, and that is the single entry expected; a FinishDraw that started play would add
        // a second.
        RecordPhases();
        Manager().FinishDraw();
        EXPECT_EQ(phases.size(), 1u);
        EXPECT_EQ(Phase(), ended);
    }
}

/// Next and previous stage: the number stored (and saved at once) and the stage the reloaded scene
/// shows.
struct StepCase {
    // Stages are numbered from 1, so the count is also the number of the last stage.
    int count;
    int stored;
    bool next;
    int expected;
};

// GoogleTest finds this by argument lookup and uses it in failure messages, in place of a dump of
// the struct's bytes.
void PrintTo(const StepCase& c, std::ostream* out)
{
    *out << (c.next ? "next" : "previous") << " of " << c.stored << " in " << c.count << " stages";
}

// The fixture is already a GoogleTest fixture, so only the parameter interface is added to it.
class StageStepTest : public test::GameSceneFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StageStepTest, StoresTheNumberAndReloads)
{
    const StepCase c = GetParam();
    prefs.SetInt("StageNo", c.stored);
    Load(c.count);
    // Kept to prove the reload: for next of 1 in 1 and previous of 1 in 5 the stage number stays 1
    // and could not show it.
    const auto oldHolder = Presenter();
    if (c.next) {
        Manager().NextStage();
    } else {
        Manager().PreStage();
    }
    // Checked before any step, so the number must be on disk before the reload begins.
    EXPECT_EQ(StoredOnDisk(folder), c.expected);
    context.Step(1);
    // A reload: a new scene with a new phase holder, showing the stored stage.
    EXPECT_NE(Presenter(), oldHolder);
    EXPECT_EQ(Phase(), PelorinGamePhase::Draw);
    EXPECT_EQ(Manager().StageNo(), c.expected);
    char name[16];
    std::snprintf(name, sizeof name, "Stage%02d", c.expected);
    EXPECT_EQ(ActiveStages(), std::vector<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(StageLoop, StageStepTest,
                         ::testing::Values(StepCase{5, 1, true, 2}, StepCase{5, 4, true, 5},
                                           StepCase{5, 5, true, 1},  // after the last comes the first
                                           StepCase{1, 1, true, 1}, StepCase{5, 3, false, 2},
                                           StepCase{5, 1, false, 1}),  // never below 1, still reloads
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             // GoogleTest needs unique test names made of letters, digits and
                             // underscores; {5, 4, true} becomes NextOf4In5.
                             return std::string(info.param.next ? "Next" : "Pre") + "Of" +
                                    std::to_string(info.param.stored) + "In" + std::to_string(info.param.count);
                         });

TEST_F(Fixture, StoredNumberOutsideTheStagesNeverIndexesPastThem)
{
    struct Case {
        int stored;
        int shown;
    };
    Load(3);
    // With three stages, numbers below 1 show stage 1 and numbers above 3 show stage 3, so -7
    // gives 1 and 9 gives 3.
    for (const Case c : {Case{0, 1}, Case{-7, 1}, Case{9, 3}, Case{1000000, 3}}) {
        SCOPED_TRACE(c.stored);
        prefs.SetInt("StageNo", c.stored);
        context.Scenes().LoadSceneNow(game::kGameSceneName);
        EXPECT_EQ(Manager().StageNo(), c.shown);
        char name[16];
        std::snprintf(name, sizeof name, "Stage%02d", c.shown);
        EXPECT_EQ(ActiveStages(), std::vector<std::string>{name});
        EXPECT_EQ(Phase(), PelorinGamePhase::Draw);
    }
    // The store keeps what it held until a stage is advanced.
    EXPECT_EQ(prefs.GetInt("StageNo"), 1000000);
    // Stage 3 of 3 is showing, so the next one wraps round to 1, and that replaces the stored
    // 1000000.
    Manager().NextStage();
    EXPECT_EQ(prefs.GetInt("StageNo"), 1);
}

TEST_F(Fixture, WithoutStagesTheLoopStillRuns)
{
    Load(0);
    EXPECT_EQ(Manager().GetCurrentStage(), nullptr);
    EXPECT_EQ(Manager().GetStageData(), nullptr);
    EXPECT_EQ(Phase(), PelorinGamePhase::Draw);
    RecordPhases();
    Manager().FinishDraw();
    // The failed result needs 3 s after the loss, so to be showing at 7.1 s the character must be
    // lost within about 4.1 s, well before the clear.
    context.StepSeconds(7.1);
    // Nothing to stand on: the character drops into the lava, which stays where it started.
    EXPECT_TRUE(Find(PelorinGamePhase::Playing));
    EXPECT_EQ(Phase(), PelorinGamePhase::ShowResultGameOver);
    // With a stage count of zero there is no last stage to wrap from, yet the step still stores 1
    // and reloads.
    Manager().NextStage();
    EXPECT_EQ(prefs.GetInt("StageNo"), 1);
    context.Step(1);
    EXPECT_EQ(Phase(), PelorinGamePhase::Draw);
}

TEST_F(Fixture, AfterEveryStoredValueIsDeletedTheReloadStartsAtStageOne)
{
    prefs.SetInt("StageNo", 4);
    Load(5);
    // Stage 4 must really have been showing, or ending on stage 1 would prove nothing about the
    // deletion.
    EXPECT_EQ(Manager().StageNo(), 4);
    prefs.DeleteAll();
    (void)prefs.Save();
    context.Scenes().LoadSceneAsync(game::kGameSceneName);
    // LoadSceneAsync only requests the load; this step performs it, whereas LoadSceneNow has the
    // scene ready on return.
    context.Step(1);
    EXPECT_EQ(Manager().StageNo(), 1);
    EXPECT_EQ(ActiveStages(), std::vector<std::string>{"Stage01"});
}

} // namespace

namespace {

TEST_F(Fixture, CameraKeepsTheWholeStageFieldInViewOnEveryScreenShape)
{
    Load(1);
    // Width over height runs from 0.375 to about 1.78, so both narrow and wide screens have to fit
    // the field.
    for (const glm::ivec2 size : {glm::ivec2(1080, 1920), glm::ivec2(1080, 2340), glm::ivec2(1920, 1080), glm::ivec2(600, 1600)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        engine::Screen::SetSize(size.x, size.y);
        // The camera gets a frame to adapt to the new size before it is measured.
        context.Step(1);
        engine::Camera* camera = engine::Camera::Main();
        ASSERT_NE(camera, nullptr);
        // The extremes start inside out, so the first projected corner replaces all four.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const float x : {-PEL::Data::StageField::kHalfWidth, PEL::Data::StageField::kHalfWidth}) {
            // The field and the headroom above it for the character's hands and the top row.
            for (const float y : {PEL::Data::StageField::kBottom,
                                  PEL::Data::StageField::kTop + PEL::Presenter::StageFieldCamera::kHeadroom}) {
                // The four corners in the z = 0 plane are enough: the rest of the rectangle
                // projects between them.
                const glm::vec3 screen = camera->WorldToScreenPoint({x, y, 0.0f});
                minX = std::min(minX, screen.x);
                maxX = std::max(maxX, screen.x);
                minY = std::min(minY, screen.y);
                maxY = std::max(maxY, screen.y);
            }
        }
        // Half a pixel of slack absorbs rounding where an edge of the field lies exactly on the
        // screen border.
        EXPECT_GE(minX, -0.5f);
        EXPECT_GE(minY, -0.5f);
        EXPECT_LE(maxX, size.x + 0.5f);
        EXPECT_LE(maxY, size.y + 0.5f);
        // And it fills the screen in one direction at least.
        EXPECT_TRUE(std::abs(maxX - minX - size.x) < 1.0f || std::abs(maxY - minY - size.y) < 1.0f);
        // +x on the right and +y up, as the player sees the stroke.
        EXPECT_GT(camera->WorldToScreenPoint({1.0f, 0.0f, 0.0f}).x, camera->WorldToScreenPoint({0.0f, 0.0f, 0.0f}).x);
        EXPECT_GT(camera->WorldToScreenPoint({0.0f, 1.0f, 0.0f}).y, camera->WorldToScreenPoint({0.0f, 0.0f, 0.0f}).y);
    }
    // The screen size is global state, so it is put back for the tests that run afterwards in the
    // same process.
    engine::Screen::Reset();
}

} // namespace
