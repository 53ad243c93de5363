#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"
#include "engine/ui/UiGroup.h"
#include "game/screens/CanvasFadePresenter.h"
#include "tests/support/TestSupport.h"

namespace {

/// One UI group with its fader on the same object, at the alpha and flags a test starts from.
class CanvasFadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Scene& scene = context.CreateScene();
        engine::GameObject& object = scene.CreateObject("Overlay");
        group = &object.AddComponent<engine::UiGroup>();
        fader = &object.AddComponent<Util::CanvasFadePresenter>();
    }

    void Start(float alpha, bool flags)
    {
        group->SetAlpha(alpha);
        group->SetInteractable(flags);
        group->SetBlocksPointer(flags);
    }

    bool Interactable() const { return group->Interactable(); }
    bool Blocks() const { return group->BlocksPointer(); }

    test::SceneTestContext context;
    engine::UiGroup* group = nullptr;
    Util::CanvasFadePresenter* fader = nullptr;
};

TEST_F(CanvasFadeTest, FadeTowardsTheAlphaAlreadyReachedChangesNothing)
{
    struct Case {
        const char* name;
        float alpha;
        bool fadeIn;
    };
    for (const Case& c : {Case{"in at 1", 1.0f, true}, Case{"out at 0", 0.0f, false}}) {
        SCOPED_TRACE(c.name);
        // The flags are the "wrong" way round for the alpha: an ignored fade leaves them so.
        Start(c.alpha, !c.fadeIn);
        c.fadeIn ? fader->FadeIn(0.3f, 0.0f) : fader->FadeOut(0.3f, 0.0f);
        context.StepSeconds(0.5);
        EXPECT_EQ(group->Alpha(), c.alpha);
        EXPECT_EQ(Interactable(), !c.fadeIn);
        EXPECT_EQ(Blocks(), !c.fadeIn);
    }
}

TEST_F(CanvasFadeTest, ZeroDurationShowsAndHidesOnTheFirstUpdate)
{
    Start(0.0f, false);
    fader->FadeIn(0.0f, 0.0f);
    EXPECT_FALSE(Interactable()); // only the completed fade turns the flags on
    context.Step(1);
    EXPECT_EQ(group->Alpha(), 1.0f);
    EXPECT_TRUE(Interactable());
    EXPECT_TRUE(Blocks());

    fader->FadeOut(0.0f, 0.0f);
    EXPECT_FALSE(Interactable()); // off at once
    EXPECT_FALSE(Blocks());
    EXPECT_EQ(group->Alpha(), 1.0f);
    context.Step(1);
    EXPECT_EQ(group->Alpha(), 0.0f);
}

/// A fade started halfway through the other one, which may take longer than the new one.
struct OverlapCase {
    const char* name;
    float first;
    float second;
};
const OverlapCase kOverlaps[] = {{"as long", 1.0f, 1.0f}, {"the first is longer", 2.0f, 0.5f}};

TEST_F(CanvasFadeTest, FadeInOverARunningFadeOutGoesUpFromTheAlphaReached)
{
    for (const OverlapCase& c : kOverlaps) {
        SCOPED_TRACE(c.name);
        Start(1.0f, true);
        fader->FadeOut(c.first, 0.0f);
        context.StepSeconds(0.5);
        const float reached = group->Alpha();
        ASSERT_GT(reached, 0.0f);
        ASSERT_LT(reached, 1.0f);
        fader->FadeIn(c.second, 0.0f);
        context.Step(1);
        EXPECT_GE(group->Alpha(), reached); // not back to 0 first
        EXPECT_FALSE(Interactable());
        context.StepSeconds(c.second / 2.0f);
        EXPECT_FALSE(Interactable()); // still fading
        // Well past both ends: the fade-out it replaced must not take the group down again.
        context.StepSeconds(c.first + c.second);
        EXPECT_EQ(group->Alpha(), 1.0f);
        EXPECT_TRUE(Interactable());
        EXPECT_TRUE(Blocks());
    }
}

TEST_F(CanvasFadeTest, FadeOutOverARunningFadeInKeepsTheGroupUnusable)
{
    for (const OverlapCase& c : kOverlaps) {
        SCOPED_TRACE(c.name);
        Start(0.0f, false);
        fader->FadeIn(c.first, 0.0f);
        context.StepSeconds(0.5);
        fader->FadeOut(c.second, 0.0f);
        context.StepSeconds(c.first + c.second);
        EXPECT_EQ(group->Alpha(), 0.0f);
        EXPECT_FALSE(Interactable()); // the fade-in's completion never ran
        EXPECT_FALSE(Blocks());
    }
}

TEST_F(CanvasFadeTest, DelayedFadeThatHasNotMovedTheAlphaYetIsNotStoppedByTheOtherFade)
{
    // A delayed fade-out still at alpha 1: a fade-in returns, the fade-out goes on.
    Start(1.0f, true);
    fader->FadeOut(0.2f, 0.5f);
    context.StepSeconds(0.2);
    fader->FadeIn(0.2f, 0.0f);
    context.StepSeconds(1.0);
    EXPECT_EQ(group->Alpha(), 0.0f);
    EXPECT_FALSE(Interactable());

    // A delayed fade-in still at alpha 0: a fade-out returns, the fade-in goes on and completes.
    fader->FadeIn(0.2f, 0.5f);
    context.StepSeconds(0.2);
    fader->FadeOut(0.2f, 0.0f);
    context.StepSeconds(1.0);
    EXPECT_EQ(group->Alpha(), 1.0f);
    EXPECT_TRUE(Interactable());
    EXPECT_TRUE(Blocks());
}

TEST_F(CanvasFadeTest, DisablingKillsTheFadeWhereItIs)
{
    Start(0.0f, false);
    fader->FadeIn(1.0f, 0.0f);
    context.StepSeconds(0.5);
    fader->SetEnabled(false);
    const float reached = group->Alpha();
    context.StepSeconds(1.0);
    EXPECT_EQ(group->Alpha(), reached);
    EXPECT_FALSE(Interactable());
}

TEST(CanvasFadeGroupTest, GroupIsFoundOnTheOwnObjectAndAgainAfterTheAssignedOneIsGone)
{
    test::SceneTestContext context;
    engine::Scene& scene = context.CreateScene();
    engine::GameObject& other = scene.CreateObject("Other");
    auto& otherGroup = other.AddComponent<engine::UiGroup>();
    engine::GameObject& own = scene.CreateObject("Own");
    auto& ownGroup = own.AddComponent<engine::UiGroup>();
    auto& fader = own.AddComponent<Util::CanvasFadePresenter>();
    fader._canvasGroup = engine::Handle<engine::UiGroup>(otherGroup);

    otherGroup.SetAlpha(1.0f);
    fader.FadeOut(0.0f, 0.0f);
    context.Step(1);
    EXPECT_EQ(otherGroup.Alpha(), 0.0f); // the assigned group
    EXPECT_EQ(ownGroup.Alpha(), 1.0f);

    engine::Destroy(other);
    context.Step(1);
    fader.FadeOut(0.0f, 0.0f);
    context.Step(1);
    EXPECT_EQ(ownGroup.Alpha(), 0.0f); // looked up on its own object
    EXPECT_EQ(fader._canvasGroup.Get(), &ownGroup);
}

TEST(CanvasFadeGroupTest, NoGroupAnywhereIsReportedOnceAndFadesNothing)
{
    test::SceneTestContext context;
    test::LogCapture log;
    engine::Scene& scene = context.CreateScene();
    auto& fader = scene.CreateObject("Bare").AddComponent<Util::CanvasFadePresenter>();
    fader.FadeIn(0.1f, 0.0f);
    fader.FadeOut(0.1f, 0.0f);
    context.Step(10);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("Bare"));
}

} // namespace
