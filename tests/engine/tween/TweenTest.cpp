/*
 * Runs tweens in a headless engine, one fixed step at a time, and checks in which frame they read
 * their start value, call their setter and complete. Making a tween registers it with the engine's
 * runner and returns a handle, through which options are set and the tween is paused or killed;
 * values then move as the engine steps. Frames count from 0, so a 0.5 s tween made before the
 * first step completes in frame 29. Getters, setters and callbacks mostly capture test variables
 * by reference, so those must live as long as the tween can still run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRunner.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::TweenHandle;

// Length of one step: 0.5 s is 30 of them. 1/60 has no exact binary form, so summed steps can land
// slightly beside a round time.
constexpr double kFrame = 1.0 / 60.0;

/// One float target with a count of the setter calls, in a headless engine stepped at 1/60 s.
class TweenTest : public ::testing::Test {
protected:
    // The tween reads and writes the fixture's value through these lambdas, so a test can change
    // value behind its back and see from sets whether the setter ran. Options may be chained on
    // the returned handle, as nothing plays until the next step.
    TweenHandle FloatTo(float end, double duration)
    {
        return Tween::To([this] { return value; },
                         [this](float v) {
                             value = v;
                             ++sets;
                         },
                         end, duration);
    }
    // Inside a callback this is the frame being run, which is how the tests record when something
    // happened.
    std::int64_t Frame() const { return context.GetClock().frameCount; }
    engine::TweenRunner& Runner() { return context.engine.Tweens(); }

    test::SceneTestContext context;
    float value = 0.0f;
    int sets = 0;
    int completions = 0;
};

TEST_F(TweenTest, StartsOnTheNextUpdateFromTheValueThenNotAtCreation)
{
    TweenHandle tween = FloatTo(1.0f, 0.5).SetEase(Ease::Linear);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(sets, 0);
    EXPECT_EQ(Runner().ActiveCount(), 1u);

    // The start value is read when the tween starts, not when it is made.
    value = 0.4f;
    context.Step(1);
    EXPECT_EQ(sets, 1);
    // One of 30 frames covers the remaining 0.6, giving 0.42. A start value read at creation would
    // give about 0.033 instead.
    EXPECT_NEAR(value, 0.4f + 0.6f / 30.0f, 1e-6f);
}

TEST_F(TweenTest, MadeDuringAFrameItFirstMovesInTheNextFramesTweenPhase)
{
    // Both outlive the lambda below, which fills them while the engine is stepping.
    TweenHandle tween;
    std::optional<std::int64_t> completedAt;
    context.engine.EveryFrame().Add([&](std::int64_t frame) {
        if (frame == 2) {
            tween = FloatTo(1.0f, 0.5).SetEase(Ease::Linear).OnComplete([&] { completedAt = Frame(); });
        }
    });
    context.Step(3); // frames 0, 1, 2: made in frame 2, before that frame's tween phase
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(sets, 0);
    EXPECT_EQ(value, 0.0f);

    context.Step(1); // frame 3
    EXPECT_EQ(sets, 1);
    EXPECT_NEAR(value, 1.0f / 30.0f, 1e-6f);

    // 0.5 s after it was made: 30 frames later.
    context.Step(40);
    ASSERT_TRUE(completedAt.has_value());
    // The first update is in frame 3, and 30 updates from there are frames 3 to 32.
    EXPECT_EQ(*completedAt, 32);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, DelayThenDurationInExactFrames)
{
    struct Case {
        double delay;
        double duration;
        std::int64_t firstSetFrame; // the frame the delay ends in (the start value is read then)
        std::int64_t completeFrame;
    };
    // Frame f ends at (f + 1) / 60 s, so something due after T seconds happens in frame ceil(60 *
    // T) - 1, or frame 0 when T is 0. For a delay of 0.01 and a duration of 0.5, 60 * 0.51 = 30.6
    // rounds up to 31, hence frame 30.
    const Case cases[] = {
        {0.0, 0.0, 0, 0},         // no length: done on the first update
        {0.0, 0.5, 0, 29},        // 30 frames
        {0.25, 0.5, 14, 44},      // 15 frames of delay, then 30
        {0.5, 0.0, 29, 29},       // a pure delay
        {kFrame, kFrame, 0, 1},   // the delay ends exactly on a frame
        {0.1, 0.1, 5, 11},        // tenths, which 1/60 s frames do not add up to exactly
        {0.01, 0.5, 0, 30},       // a delay shorter than a frame still delays
    };
    // State of one tween. The optionals tell "did not happen" apart from "happened in frame 0".
    struct Probe {
        float value = 0.0f;
        std::optional<std::int64_t> firstSet;
        std::optional<std::int64_t> completed;
        int completions = 0;
    };
    // Sized once, before any tween is made: the lambdas below keep references to the elements,
    // which a growing vector would leave dangling.
    std::vector<Probe> probes(std::size(cases));
    for (std::size_t i = 0; i < probes.size(); ++i) {
        Probe& probe = probes[i];
        Tween::To([&probe] { return probe.value; },
                  [&probe, this](float v) {
                      probe.value = v;
                      // Keeps the frame of the first call and ignores later ones, so a setter
                      // called during the delay would show as too early a frame.
                      if (!probe.firstSet) probe.firstSet = Frame();
                  },
                  1.0f, cases[i].duration)
            .SetDelay(cases[i].delay)
            .SetEase(Ease::Linear)
            .OnComplete([&probe, this] {
                probe.completed = Frame();
                ++probe.completions;
            });
    }
    context.Step(60);
    for (std::size_t i = 0; i < probes.size(); ++i) {
        SCOPED_TRACE("delay " + std::to_string(cases[i].delay) + ", duration " + std::to_string(cases[i].duration));
        // An empty optional is unequal to any number, so a setter that did not run fails here too.
        EXPECT_EQ(probes[i].firstSet, cases[i].firstSetFrame);
        EXPECT_EQ(probes[i].completed, cases[i].completeFrame);
        EXPECT_EQ(probes[i].completions, 1);
        EXPECT_EQ(probes[i].value, 1.0f);
    }
    EXPECT_EQ(Runner().ActiveCount(), 0u);
}

TEST_F(TweenTest, LinearValuesFrameByFrameAfterADelay)
{
    FloatTo(1.0f, 0.5).SetDelay(0.25).SetEase(Ease::Linear);
    for (int frame = 0; frame < 50; ++frame) {
        context.Step(1);
        // Seconds of the tween played by the end of this frame. In frame 14 that is 15/60 - 0.25 =
        // 0, so the setter is called but the value is still 0; in frame 29 it is 0.25, half way.
        const double played = std::clamp((frame + 1) * kFrame - 0.25, 0.0, 0.5);
        EXPECT_NEAR(value, played / 0.5, 1e-5) << "frame " << frame;
        EXPECT_EQ(sets > 0, frame >= 14) << "frame " << frame; // nothing is touched during the delay
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuad)
{
    FloatTo(1.0f, 0.5);
    context.Step(15);
    // 15 of 30 frames is t = 0.5, where out-quad gives 1 - 0.5 * 0.5 = 0.75. Linear would give
    // 0.5.
    EXPECT_NEAR(value, 0.75f, 1e-5f);
}

TEST_F(TweenTest, Loops)
{
    // Counts of frames are totals, not gaps, and must not decrease within a case.
    struct Checkpoint {
        int frames; // frames stepped since the tween was made
        float value;
        bool active;
    };
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        Ease ease;
        std::vector<Checkpoint> checkpoints;
        int completions;
    };
    // On the boundary between two loops the next one has already begun: after 30 frames a restart
    // reads 0 and a yoyo reads 1, the start of its way back. The last loop has no successor, so a
    // restart ends at 1 after frame 60. The endless case goes on to 36000 frames, 1200 loops, to
    // show that rounding does not build up into a visible drift.
    const Case cases[] = {
        {"yoyo twice", 2, LoopType::Yoyo, Ease::Linear,
         {{30, 1.0f, true}, {31, 1.0f - 1.0f / 30.0f, true}, {45, 0.5f, true}, {59, 1.0f / 30.0f, true},
          {60, 0.0f, false}, {90, 0.0f, false}},
         1},
        // The way back retraces the curve: half way back is where half way out was.
        {"yoyo twice, out-quad", 2, LoopType::Yoyo, Ease::OutQuad, {{15, 0.75f, true}, {45, 0.75f, true}, {60, 0.0f, false}}, 1},
        {"yoyo three times ends at the end", 3, LoopType::Yoyo, Ease::Linear,
         {{60, 0.0f, true}, {75, 0.5f, true}, {90, 1.0f, false}}, 1},
        {"restart twice", 2, LoopType::Restart, Ease::Linear,
         {{30, 0.0f, true}, {31, 1.0f / 30.0f, true}, {45, 0.5f, true}, {60, 1.0f, false}}, 1},
        {"yoyo forever", -1, LoopType::Yoyo, Ease::Linear,
         {{600, 0.0f, true}, {615, 0.5f, true}, {630, 1.0f, true}, {645, 0.5f, true}, {36000, 0.0f, true},
          {36015, 0.5f, true}},
         0},
        {"zero and one both mean once", 0, LoopType::Yoyo, Ease::Linear, {{30, 1.0f, false}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case, so frames and tweens start from nothing. Only this one is
        // stepped, so the tween has to belong to it and not to the fixture's engine, which is
        // still alive.
        test::SceneTestContext local;
        float v = 0.0f;
        int done = 0;
        TweenHandle tween = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5)
                                .SetEase(c.ease)
                                .SetLoops(c.loops, c.type)
                                .OnComplete([&] { ++done; });
        int stepped = 0;
        for (const Checkpoint& point : c.checkpoints) {
            // Steps just the difference: going from checkpoint 30 to 31 runs one frame.
            local.Step(point.frames - stepped);
            stepped = point.frames;
            EXPECT_NEAR(v, point.value, 1e-4f) << "after " << point.frames << " frames";
            EXPECT_EQ(tween.IsActive(), point.active) << "after " << point.frames << " frames";
        }
        EXPECT_EQ(done, c.completions);
    }
}

TEST_F(TweenTest, CompletionCallbackRunsOnceAndIsASingleSlot)
{
    int first = 0;
    // The second OnComplete replaces the first, so only the later callback may run.
    TweenHandle tween = FloatTo(1.0f, 0.1).OnComplete([&] { ++first; }).OnComplete([&] { ++completions; });
    context.Step(30);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());

    // An ended tween ignores everything.
    const int setsAtEnd = sets;
    tween.Kill(true);
    // On a live tween more loops would prolong it and the new callback would count; here neither
    // may bring the tween back.
    tween.SetLoops(3).OnComplete([&] { ++completions; });
    context.Step(30);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(sets, setsAtEnd);
}

TEST_F(TweenTest, KillWithoutCompletingLeavesTheValueAndSkipsTheCallback)
{
    TweenHandle tween = FloatTo(1.0f, 0.5).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    context.Step(15);
    tween.Kill();
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_EQ(Runner().ActiveCount(), 0u);
    // Kept to compare exactly: after the kill no setter call may change the value, not even by
    // rounding.
    const float left = value;
    EXPECT_NEAR(left, 0.5f, 1e-5f);
    context.Step(60);
    EXPECT_EQ(value, left);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, KillCompletingJumpsToTheFinalValueAndCallsBack)
{
    struct Case {
        const char* name;
        int framesFirst;
        int loops;
        LoopType type;
        float finalValue;
    };
    // An odd number of loops finishes at the end value and an even yoyo back at the start. The
    // endless tween has no last loop: after 100 frames it is in its fourth, on the way back, yet
    // completing it still goes to 1.
    const Case cases[] = {
        {"mid-tween", 10, 1, LoopType::Restart, 1.0f},
        {"before its first update", 0, 1, LoopType::Restart, 1.0f},
        {"even yoyo ends at the start", 10, 2, LoopType::Yoyo, 0.25f},
        {"even yoyo before its first update", 0, 2, LoopType::Yoyo, 0.25f},
        {"endless", 100, -1, LoopType::Yoyo, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SceneTestContext local;
        // Not 0, so that a start value which was not read would show. With no frame run,
        // completing an even yoyo has to read the 0.25 first in order to return to it.
        float v = 0.25f;
        int done = 0;
        TweenHandle tween = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5)
                                .SetLoops(c.loops, c.type)
                                .OnComplete([&] { ++done; });
        local.Step(c.framesFirst);
        tween.Kill(true);
        EXPECT_EQ(v, c.finalValue);
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(tween.IsActive());
        // Longer than a whole loop, to show that the killed tween neither moves the value nor
        // calls back again.
        local.Step(30);
        EXPECT_EQ(v, c.finalValue);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(TweenTest, TimeScaleDrivesScaledTweensOnly)
{
    struct Case {
        double timeScale;
        std::optional<std::int64_t> scaledDone;
        std::int64_t unscaledDone;
    };
    // At scale s the scaled tween needs 30 / s steps: 60 at 0.5, so frame 59, and 15 at 2.0, so
    // frame 14. At 0 it gets nowhere. The unscaled one takes 30 steps throughout.
    const Case cases[] = {
        {0.0, std::nullopt, 29},
        {0.5, 59, 29},
        {2.0, 14, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale));
        test::SceneTestContext local;
        local.engine.SetTimeScale(c.timeScale);
        float scaled = 0.0f;
        float unscaled = 0.0f;
        std::optional<std::int64_t> scaledDone;
        std::optional<std::int64_t> unscaledDone;
        Tween::To([&] { return scaled; }, [&](float x) { scaled = x; }, 1.0f, 0.5)
            .OnComplete([&] { scaledDone = local.GetClock().frameCount; });
        Tween::To([&] { return unscaled; }, [&](float x) { unscaled = x; }, 1.0f, 0.5)
            .SetUnscaled()
            .OnComplete([&] { unscaledDone = local.GetClock().frameCount; });
        local.Step(120);
        EXPECT_EQ(scaledDone, c.scaledDone);
        EXPECT_EQ(unscaledDone, c.unscaledDone);
        if (!c.scaledDone) {
            EXPECT_EQ(scaled, 0.0f); // frozen at its start
            local.engine.SetTimeScale(1.0);
            local.Step(30);
            // The first 120 steps were frames 0 to 119 and added no scaled time, so the full 30
            // frames are still due: 120 to 149.
            EXPECT_EQ(scaledDone, 149);
        }
    }
}

TEST_F(TweenTest, ZeroLengthTweenCompletesOnItsFirstUpdateEvenWhenTimeStandsStill)
{
    // No scaled time passes, so completion cannot depend on time moving forward; a length of zero
    // is used up at once.
    context.engine.SetTimeScale(0.0);
    FloatTo(2.0f, 0.0).OnComplete([&] { ++completions; });
    context.Step(1);
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EndlessZeroLengthYoyoPlaysOneLoopPerUpdate)
{
    // Such a tween could play loops without end inside a single update. Stopping after one loop
    // per update keeps the frame finite and makes the value alternate between end and start.
    TweenHandle tween = FloatTo(1.0f, 0.0).SetLoops(-1, LoopType::Yoyo);
    std::vector<float> seen;
    for (int frame = 0; frame < 4; ++frame) {
        context.Step(1);
        seen.push_back(value);
    }
    EXPECT_EQ(seen, (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(tween.IsActive());
}

TEST_F(TweenTest, PausedTweensHoldTheirTime)
{
    TweenHandle tween = FloatTo(1.0f, 0.5).SetEase(Ease::Linear);
    context.Step(15);
    tween.Pause();
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    // Twice the tween's whole length, so any time counted while paused would have finished it.
    context.Step(60);
    EXPECT_NEAR(value, 0.5f, 1e-5f);
    tween.Play();
    EXPECT_TRUE(tween.IsPlaying());
    // 15 frames before the pause and 14 after make 29, one short of the end; the next step
    // completes it.
    context.Step(14);
    EXPECT_TRUE(tween.IsActive());
    context.Step(1);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, FromJumpsToTheGivenValueAndReturns)
{
    value = 3.0f;
    // From plays from the given 0 to the value the target already has, 3. The first of 30 frames
    // therefore shows 3 / 30 = 0.1, and the last restores 3 exactly.
    Tween::From([this] { return value; }, [this](float v) { value = v; }, 0.0f, 0.5).SetEase(Ease::Linear);
    EXPECT_EQ(value, 3.0f); // nothing moves before the first update
    context.Step(1);
    EXPECT_NEAR(value, 0.1f, 1e-5f);
    context.Step(29);
    EXPECT_EQ(value, 3.0f);
}

TEST_F(TweenTest, VectorsAndColoursMoveComponentWise)
{
    // The components cover different distances, up, down and not at all, so one that was mixed up
    // with another would show. Half way, x is 2 and y is 8, while blue stays at 1.
    glm::vec2 point{0.0f, 10.0f};
    glm::vec4 colour{1.0f, 1.0f, 1.0f, 0.0f};
    Tween::To([&] { return point; }, [&](glm::vec2 v) { point = v; }, glm::vec2(4.0f, 6.0f), 0.5).SetEase(Ease::Linear);
    Tween::To([&] { return colour; }, [&](glm::vec4 v) { colour = v; }, glm::vec4(0.0f, 0.5f, 1.0f, 1.0f), 0.5)
        .SetEase(Ease::Linear);
    context.Step(15);
    EXPECT_NEAR(point.x, 2.0f, 1e-5f);
    EXPECT_NEAR(point.y, 8.0f, 1e-5f);
    EXPECT_NEAR(colour.r, 0.5f, 1e-5f);
    EXPECT_NEAR(colour.g, 0.75f, 1e-5f);
    EXPECT_NEAR(colour.b, 1.0f, 1e-5f);
    EXPECT_NEAR(colour.a, 0.5f, 1e-5f);
    context.Step(15);
    EXPECT_EQ(point, glm::vec2(4.0f, 6.0f));
    EXPECT_EQ(colour, glm::vec4(0.0f, 0.5f, 1.0f, 1.0f));
}

TEST_F(TweenTest, TransformTweens)
{
    engine::Scene& scene = context.CreateScene();
    engine::GameObject& parent = scene.CreateObject("Parent");
    // Lifts the child to world height 10 while its local height is 0, so a tween that confused the
    // two spaces would give wrong numbers.
    parent.transform().SetPosition({0.0f, 10.0f, 0.0f});
    engine::GameObject& child = scene.CreateObject("Child", &parent.transform());
    child.transform().SetLocalPosition({1.0f, 0.0f, 2.0f});
    engine::GameObject& other = scene.CreateObject("Other");

    Tween::PositionY(child.transform(), 20.0f, 0.5).SetEase(Ease::Linear);
    // The single number applies to all three axes. It runs beside the height tween on the same
    // transform, and neither may disturb the other.
    Tween::LocalScale(child.transform(), 3.0f, 0.5).SetEase(Ease::Linear);
    Tween::LocalPosition(other.transform(), {2.0f, 4.0f, 6.0f}, 0.5).SetEase(Ease::Linear);
    context.Step(15);
    // Half way between world heights 10 and 20.
    EXPECT_NEAR(child.transform().Position().y, 15.0f, 1e-4f);
    EXPECT_NEAR(child.transform().LocalScale().z, 2.0f, 1e-5f);
    EXPECT_NEAR(other.transform().LocalPosition().y, 2.0f, 1e-5f);
    context.Step(15);
    // World height in world space: the parent's offset is kept out of the local value.
    EXPECT_EQ(child.transform().Position(), glm::vec3(1.0f, 20.0f, 2.0f));
    // World height 20 less the parent's 10. X and z keep their first values, since the height
    // tween may change y alone.
    EXPECT_EQ(child.transform().LocalPosition(), glm::vec3(1.0f, 10.0f, 2.0f));
    EXPECT_EQ(child.transform().LocalScale(), glm::vec3(3.0f));
    EXPECT_EQ(other.transform().LocalPosition(), glm::vec3(2.0f, 4.0f, 6.0f));
}

TEST_F(TweenTest, TargetDestroyedMidTweenEndsItSilently)
{
    engine::Scene& scene = context.CreateScene();
    engine::GameObject& object = scene.CreateObject("Box");
    engine::Component& part = object.AddComponent<engine::Component>();
    engine::GameObject& waiting = scene.CreateObject("Waiting");

    // No SetLink here: a transform tween has to end with its transform by itself.
    TweenHandle scale = Tween::LocalScale(object.transform(), 2.0f, 1.0).OnComplete([&] { ++completions; });
    // Reaches into a component through a generic setter, kept safe by the link.
    TweenHandle linked = FloatTo(1.0f, 1.0).SetLink(part).OnComplete([&] { ++completions; });
    // Still in its delay when its object goes: its getter is never called.
    int reads = 0;
    TweenHandle delayed = Tween::To(
                              [&] {
                                  ++reads;
                                  return 0.0f;
                              },
                              [](float) {}, 1.0f, 1.0)
                              .SetDelay(1.0)
                              .SetLink(waiting);

    context.engine.EveryFrame().Add([&](std::int64_t frame) {
        if (frame == 10) {
            engine::Destroy(object);
            engine::Destroy(waiting);
        }
    });
    context.Step(11); // frames 0 to 10; the objects go at the end of frame 10
    // The objects go after frame 10's tween phase, so the runner still holds all three tweens and
    // drops them in its next update.
    EXPECT_EQ(Runner().ActiveCount(), 3u);
    const int setsBefore = sets;

    context.Step(1);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(linked.IsActive());
    EXPECT_FALSE(delayed.IsActive());
    EXPECT_EQ(Runner().ActiveCount(), 0u);
    // Well past the one-second delay, by when the delayed tween would have called its getter if it
    // were still alive.
    context.Step(120);
    EXPECT_EQ(sets, setsBefore);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(completions, 0);

    // Completing a tween whose object is gone ends it without a callback too.
    engine::GameObject& late = scene.CreateObject("Late");
    TweenHandle orphan = FloatTo(1.0f, 1.0).SetLink(late).OnComplete([&] { ++completions; });
    engine::Destroy(late);
    // Lets the destruction take effect before the kill, so that Kill(true) meets a link whose
    // object is gone.
    context.Step(1);
    orphan.Kill(true);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, TweenStartedFromOnCompleteStartsOnTheNextUpdate)
{
    std::vector<std::string> log;
    // Stamps each entry with the frame it was made in, so the log checks order and timing
    // together.
    auto record = [&](const std::string& what) { log.push_back(what + "@" + std::to_string(Frame())); };
    FloatTo(1.0f, 2 * kFrame).SetEase(Ease::Linear).OnComplete([&] {
        record("first done");
        FloatTo(0.0f, 2 * kFrame).SetEase(Ease::Linear).OnComplete([&] {
            record("second done");
            FloatTo(5.0f, 0.0).OnComplete([&] { record("third done"); });
        });
        // The finished tween no longer counts while its own callback runs, which leaves just the
        // one made above.
        EXPECT_EQ(Runner().ActiveCount(), 1u);
    });
    context.Step(2); // frames 0, 1: the first ends in frame 1
    EXPECT_EQ(value, 1.0f);
    context.Step(1); // frame 2: the second starts
    EXPECT_NEAR(value, 0.5f, 1e-5f);
    context.Step(5);
    // A tween made during the tween phase waits for the next frame. The second therefore plays in
    // frames 2 and 3, and the third, of zero length, is made in frame 3 and done in frame 4.
    EXPECT_EQ(log, (std::vector<std::string>{"first done@1", "second done@3", "third done@4"}));
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(Runner().ActiveCount(), 0u);
}

TEST_F(TweenTest, CallbacksMayKillTweens)
{
    float other = 0.0f;
    // Declared ahead of the tweens so that the callbacks can capture them by reference; they are
    // assigned before the first step, when the callbacks can first run.
    TweenHandle later;
    TweenHandle self;
    // A tween killed from an earlier tween's callback in the same update does not run.
    TweenHandle first = FloatTo(1.0f, 0.0).OnComplete([&] {
        later.Kill();
        self.Kill(true); // already ended: ignored
    });
    // A copied handle refers to the same tween, so the callback above tries to kill the tween it
    // belongs to.
    self = first;
    // Made after first and so updated after it: by its turn it has already been killed, and other
    // stays 0.
    later = Tween::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 0.0);
    // A setter that kills its own tween: the value is set, the callback skipped.
    int selfKilledCalls = 0;
    TweenHandle selfKilling;
    float third = 0.0f;
    selfKilling = Tween::To([&] { return third; },
                            [&](float v) {
                                third = v;
                                // Kills the tween while the runner is in the middle of updating
                                // it, so the runner has to notice this after the setter returns
                                // and go no further.
                                selfKilling.Kill();
                            },
                            1.0f, 0.5)
                      .OnComplete([&] { ++selfKilledCalls; });
    // Kill everything from inside a callback.
    float fourth = 0.0f;
    Tween::To([&] { return fourth; }, [&](float v) { fourth = v; }, 1.0f, 1.0);
    FloatTo(2.0f, 0.5).SetDelay(0.5).OnComplete([&] { ++completions; });

    context.Step(1);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(other, 0.0f);
    EXPECT_FALSE(later.IsActive());
    EXPECT_FALSE(selfKilling.IsActive());
    EXPECT_EQ(selfKilledCalls, 0);
    // Left are the one-second tween and the one still in its delay. The other three have ended or
    // been killed.
    EXPECT_EQ(Runner().ActiveCount(), 2u);

    // Has zero length, so it completes in the next step and empties the runner while that is still
    // going through its tweens.
    Tween::To([] { return 0.0f; }, [](float) {}, 1.0f, 0.0).OnComplete([&] { context.engine.Tweens().KillAll(); });
    context.Step(2);
    EXPECT_EQ(Runner().ActiveCount(), 0u);
    EXPECT_EQ(completions, 0);
    // KillAll leaves values where they are and skips callbacks: fourth has played two frames at
    // most and has not jumped to 1.
    EXPECT_LT(fourth, 1.0f);
}

TEST_F(TweenTest, BadArgumentsAreReported)
{
    test::LogCapture log;
    TweenHandle noSetter = Tween::To([] { return 0.0f; }, nullptr, 1.0f, 1.0);
    EXPECT_FALSE(noSetter.IsActive());
    noSetter.SetDelay(1.0).Kill(true); // an empty handle ignores everything
    // The empty function is given its type because a bare nullptr would not say which kind of
    // value to tween.
    TweenHandle noGetter = Tween::To(std::function<glm::vec3()>{}, [](glm::vec3) {}, glm::vec3(1.0f), 1.0);
    EXPECT_FALSE(noGetter.IsActive());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    EXPECT_EQ(Runner().ActiveCount(), 0u);

    // Bad times and counts are logged and replaced by sane ones.
    FloatTo(1.0f, -3.0).SetDelay(std::nan("")).SetLoops(-7, LoopType::Yoyo).OnComplete([&] { ++completions; });
    // One warning each for the negative duration, the NaN delay and the loop count. One step then
    // completes the tween at 1, so it has neither length nor delay, and it is not endless.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
    context.Step(1);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completions, 1);
}

// A plain TEST, because the TweenTest fixture would create an engine. With none to register with,
// making a tween logs the problem and returns an inactive handle.
TEST(TweenWithoutEngineTest, MakingATweenWithoutAnEngineIsReported)
{
    test::LogCapture log;
    float value = 0.0f;
    TweenHandle tween = Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_TRUE(log.Contains("no engine"));
}

TEST(TweenWithoutEngineTest, HandlesOutliveTheirEngine)
{
    // Lives outside the inner block, at whose end both the engine and the target value are
    // destroyed.
    TweenHandle tween;
    {
        test::SceneTestContext context;
        float value = 0.0f;
        tween = Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0);
        context.Step(1);
        EXPECT_TRUE(tween.IsActive());
    }
    // Asking an old handle has to work without the engine and report the tween as ended.
    EXPECT_FALSE(tween.IsActive());
    tween.SetEase(Ease::OutBounce).Kill(true); // the value it pointed at is gone: must not be touched
}

} // namespace
