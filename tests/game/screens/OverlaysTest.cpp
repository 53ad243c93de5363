/*
 * Builds the game overlays in a registered "Game" scene and drives them from outside, by setting
 * phases on the scene's controller and clicking buttons through the UI system. The results are
 * read from each overlay group's alpha and pointer flags, the image scale, the clock's time scale
 * and a count of scene builds. Flags and scales can change inside SetPhase or Click itself, while
 * alphas and reloads are checked after the next Step.
 */
#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GamePhaseDomain.h"
#include "game/core/PelorinGamePhase.h"
#include "game/core/PelorinInstaller.h"
#include "game/screens/GameOverlays.h"
#include "tests/support/TestSupport.h"

namespace {

using PEL::Definition::PelorinGamePhase;

/// A "Game" scene with the scene root and the overlays, counting its builds.
class OverlaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The builder runs again on each load of "Game", so builds is 1 after SetUp and a test can
        // tell a reload from a click that did nothing.
        context.Scenes().Register("Game", [this](engine::Scene& scene) {
            PEL::Installer::PelorinInstaller::InstallOn(scene);
            PEL::Presenter::BuildGameOverlays(scene);
            ++builds;
        });
        Load();
    }

    void Load()
    {
        engine::Scene* scene = context.Scenes().LoadSceneNow("Game");
        // The controller belongs to the scene loaded here. After a reload this pointer still
        // refers to the old scene's phases, so a test that reloads has to resolve from the new
        // active scene.
        phases = scene->GetContainer()->Resolve<GPM::IGamePhaseController>();
    }
    // The path is looked up on each call, so it finds the rebuilt objects after a reload. It must
    // name an existing object, as the result is dereferenced without a check.
    engine::GameObject& Object(const char* path) { return *context.Scenes().FindObject(path); }
    engine::UiGroup& Group(const char* path) { return *Object(path).GetComponent<engine::UiGroup>(); }
    bool Click(const char* path) { return ui.Click(Object(path)); }

    test::SceneTestContext context;
    // Constructed from context.engine, so it has to stay declared after context.
    engine::UiSystem ui{context.engine, false};
    std::shared_ptr<GPM::IGamePhaseController> phases;
    int builds = 0;
};

TEST_F(OverlaysTest, SceneStartsWithOnlyTheTapToStartOverlayShownAndPassingThePointer)
{
    context.Step(1);
    EXPECT_EQ(Group("Overlays/TapToStart").Alpha(), 1.0f);
    EXPECT_FALSE(Group("Overlays/TapToStart").BlocksPointer()); // the stroke starts under it
    for (const char* result : {"Overlays/Clear", "Overlays/Failed"}) {
        EXPECT_EQ(Group(result).Alpha(), 0.0f) << result;
        EXPECT_FALSE(Group(result).BlocksPointer()) << result;
    }
    // Buttons inside the hidden result overlays refuse the click, which Click reports as false.
    EXPECT_FALSE(Click("Overlays/Clear/NextButton"));
    EXPECT_FALSE(Click("Overlays/Failed/RetryButton"));
}

TEST_F(OverlaysTest, TapToStartHidesAtOnceWhenPlayBeginsAndItsTextBlinksOnRegardless)
{
    auto& text = *Object("Overlays/TapToStart/TapToStartImage").GetComponent<engine::Label>();
    context.StepSeconds(1.0);
    EXPECT_LT(text.Alpha(), 0.05f); // a second down
    context.StepSeconds(1.0);
    EXPECT_GT(text.Alpha(), 0.95f); // and a second back up
    // Draw must not hide the overlay; only the later change to Playing does.
    phases->SetPhase(PelorinGamePhase::Draw);
    context.Step(1);
    EXPECT_EQ(Group("Overlays/TapToStart").Alpha(), 1.0f);
    phases->SetPhase(PelorinGamePhase::Playing);
    context.Step(1);
    EXPECT_EQ(Group("Overlays/TapToStart").Alpha(), 0.0f);
    const float before = text.Alpha();
    // The blink takes 2 s for a full cycle and the text was near 1 just before, so a quarter of a
    // cycle later its alpha must have moved if the blink still runs.
    context.StepSeconds(0.5);
    EXPECT_NE(text.Alpha(), before); // still blinking inside the hidden overlay
}

TEST_F(OverlaysTest, ResultOverlaysShowOnTheirPhaseWithThePopInAndHideOnReady)
{
    struct Case {
        PelorinGamePhase phase;
        const char* overlay;
        const char* image;
        const char* button;
        const char* other;
    };
    const Case cases[] = {
        {PelorinGamePhase::ShowResult, "Overlays/Clear", "Overlays/Clear/ClearImage", "Overlays/Clear/NextButton", "Overlays/Failed"},
        {PelorinGamePhase::ShowResultGameOver, "Overlays/Failed", "Overlays/Failed/FailedImage", "Overlays/Failed/RetryButton", "Overlays/Clear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlay);
        engine::Transform& image = Object(c.image).transform();
        phases->SetPhase(c.phase);
        // Read before any step: the scale drops to 0 inside SetPhase, so the image is never drawn
        // at full size ahead of its pop-in.
        EXPECT_EQ(image.LocalScale().x, 0.0f);
        EXPECT_FALSE(Click(c.button)); // not before the fade-in completed
        context.Step(1);
        EXPECT_EQ(Group(c.overlay).Alpha(), 1.0f); // shown at once
        EXPECT_TRUE(Group(c.overlay).Interactable());
        EXPECT_EQ(Group(c.other).Alpha(), 0.0f);
        context.StepSeconds(0.2);
        EXPECT_LT(image.LocalScale().x, 1.0f);
        context.StepSeconds(0.35);
        EXPECT_EQ(image.LocalScale(), glm::vec3(1.0f)); // 0.5 s of bounce
        // A restarted pop-in would put the scale back to 0 at once, as the first SetPhase did, so
        // checking without a step is enough.
        phases->SetPhase(c.phase); // no change, so no second pop-in
        EXPECT_EQ(image.LocalScale(), glm::vec3(1.0f));

        // Besides testing the hide, this leaves both overlays hidden for the next case.
        phases->SetPhase(PelorinGamePhase::Ready);
        EXPECT_FALSE(Group(c.overlay).Interactable()); // off before the fade
        context.Step(1);
        EXPECT_EQ(Group(c.overlay).Alpha(), 0.0f);
    }
}

TEST_F(OverlaysTest, FailedRetryReloadsTheActiveSceneAndLeavesTheTimeScale)
{
    phases->SetPhase(PelorinGamePhase::ShowResultGameOver);
    context.Step(1);
    // A value other than the normal 1.0, so that a retry which reset the scale would show.
    context.engine.SetTimeScale(0.5);
    EXPECT_TRUE(Click("Overlays/Failed/RetryButton"));
    EXPECT_TRUE(Click("Overlays/Failed/RetryButton")); // no debounce: asks twice, both at the frame's end
    context.Step(1);
    // One build comes from SetUp and at least one from the retry; the two requests may end in one
    // reload or two.
    EXPECT_GE(builds, 2);
    EXPECT_EQ(context.engine.GetClock().timeScale, 0.5);
    // The reloaded scene starts over: new phase holder, overlays as they were built.
    engine::Scene* active = context.Scenes().ActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetContainer()->Resolve<GPM::IGamePhasePresenter>()->Phase<PelorinGamePhase>(),
              PelorinGamePhase::WaitStart);
    EXPECT_EQ(Group("Overlays/Failed").Alpha(), 0.0f);
}

TEST_F(OverlaysTest, ReloadButtonRestoresTheTimeScaleAndReloads)
{
    context.engine.SetTimeScale(0.0);
    EXPECT_TRUE(Click("Overlays/ReloadButton"));
    // Checked before the step, so the click itself restores the scale, ahead of the reload.
    EXPECT_EQ(context.engine.GetClock().timeScale, 1.0);
    context.Step(1);
    EXPECT_EQ(builds, 2);
}

TEST_F(OverlaysTest, ClearButtonWithoutAStageLoopSaysSoAndLoadsNothing)
{
    test::LogCapture log;
    phases->SetPhase(PelorinGamePhase::ShowResult);
    context.Step(1);
    // The click is accepted although there is nothing to advance to; the build count stays at 1
    // and the log gives the reason.
    EXPECT_TRUE(Click("Overlays/Clear/NextButton"));
    context.Step(1);
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(log.Contains("no StageManager"));
}

} // namespace
