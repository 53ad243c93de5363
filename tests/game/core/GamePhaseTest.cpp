/*
 * Checks the phase holder by itself and then the trigger that turns its phase changes into delayed
 * enter and exit signals. The holder replays its current phase to a new subscriber and afterwards
 * emits only real changes. The trigger finds the holder through its scene's container, so a test
 * writes phases to the holder and watches the trigger's streams while stepping the clock. Delays
 * follow scaled game time.
 */
#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "engine/rx/Rx.h"
#include "game/core/GamePhaseDomain.h"
#include "game/core/PelorinGamePhase.h"
#include "game/core/PelorinGamePhaseTrigger.h"
#include "tests/support/TestSupport.h"

namespace {

using PEL::Definition::PelorinGamePhase;

// The list starts with WaitStart because subscribing delivers the current phase. Five writes then
// add only three entries, as the repeated Playing and Retry are dropped.
TEST(GamePhaseDomainTest, FreshHolderIsWaitStartAndEmitsOnlyChanges)
{
    GPM::GamePhaseDomain holder;
    EXPECT_EQ(holder.Phase<PelorinGamePhase>(), PelorinGamePhase::WaitStart);
    std::vector<PelorinGamePhase> seen;
    auto subscription = holder.ObservablePhase<PelorinGamePhase>().Subscribe([&](const PelorinGamePhase& p) { seen.push_back(p); });
    holder.SetPhase(PelorinGamePhase::Draw);
    holder.SetPhase(PelorinGamePhase::Playing);
    holder.SetPhase(PelorinGamePhase::Playing);
    holder.SetPhase(PelorinGamePhase::Retry);
    holder.SetPhase(PelorinGamePhase::Retry);
    EXPECT_EQ(seen, (std::vector<PelorinGamePhase>{PelorinGamePhase::WaitStart, PelorinGamePhase::Draw,
                                                    PelorinGamePhase::Playing, PelorinGamePhase::Retry}));
    subscription.Dispose();
}

// The phase is set before anyone subscribes. The replayed value passes through the filter like any
// other, so the callback runs during Subscribe without a further write.
TEST(GamePhaseDomainTest, LateSubscriberToAFilterIsCalledAtOnce)
{
    GPM::GamePhaseDomain holder;
    holder.SetPhase(PelorinGamePhase::Playing);
    int calls = 0;
    auto subscription = holder.ObservablePhase<PelorinGamePhase>()
                            .Where([](const PelorinGamePhase& p) { return p == PelorinGamePhase::Playing; })
                            .Subscribe([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    subscription.Dispose();
}

// The holder does no range check: 42 comes back as 42. PhaseName falls back to the number for a
// value that has no name.
TEST(GamePhaseDomainTest, ValueOutsideTheEnumerationIsStoredAndNamedByNumber)
{
    GPM::GamePhaseDomain holder;
    holder.SetPhase(static_cast<PelorinGamePhase>(42));
    EXPECT_EQ(static_cast<int>(holder.Phase<PelorinGamePhase>()), 42);
    EXPECT_EQ(PEL::Definition::PhaseName(static_cast<PelorinGamePhase>(42)), "42");
    EXPECT_EQ(PEL::Definition::PhaseName(PelorinGamePhase::ShowResultGameOver), "ShowResultGameOver");
}

/// A scene with a phase holder bound in its container and one trigger.
class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container = engine::Container::Create("Scene");
        // Cached binding gives one holder per container, so the one resolved here for the tests is
        // the one the trigger listens to.
        container->BindInterfacesTo<GPM::GamePhaseDomain>().AsCached();
        holder = container->Resolve<GPM::IGamePhaseController>();
        engine::Scene& scene = context.CreateScene();
        // The container is set before the injector for this scene is asked for, since the trigger
        // gets its holder from it.
        scene.SetContainer(container);
        engine::CreationBatch batch(context.Scenes(), context.Scenes().InjectorFor(scene));
        // The target phase is GameClear, with a delay of 0.5 s for the enter signal and 0.25 s for
        // the exit signal.
        trigger = &scene.CreateObject("trigger").AddComponent<PEL::Presenter::PelorinGamePhaseTrigger>(
            PelorinGamePhase::GameClear, 0.5f, 0.25f);
    }

    test::SceneTestContext context;
    std::shared_ptr<engine::Container> container;
    std::shared_ptr<GPM::IGamePhaseController> holder;
    PEL::Presenter::PelorinGamePhaseTrigger* trigger = nullptr;
};

TEST_F(TriggerTest, EnterSignalsAfterItsDelayAndExitForEveryOtherValue)
{
    std::vector<std::string> signals;
    auto enter = trigger->ObservableEnter().Subscribe([&] { signals.push_back("enter@" + std::to_string(context.GetClock().frameCount)); });
    auto exit = trigger->ObservableExit().Subscribe([&] { signals.push_back("exit@" + std::to_string(context.GetClock().frameCount)); });
    // Subscribed before frame 0 (time 0): the exit for WaitStart is due at 0.25 s, frame 14.
    context.Step(1);
    holder->SetPhase(PelorinGamePhase::GameClear);
    holder->SetPhase(PelorinGamePhase::ShowResult);
    // At 60 frames a second, frame n runs at time (n + 1) / 60. The first exit is due at 15/60,
    // which is frame 14. Both writes happen at 1/60, so their signals are due at 16/60 and 31/60,
    // which are frames 15 and 30. Leaving GameClear at once does not cancel its pending enter
    // signal.
    context.StepSeconds(1.0);
    // Written after frame 0 (time 1/60): the exit for ShowResult at frame 15, the enter for GameClear at 30.
    EXPECT_EQ(signals, (std::vector<std::string>{"exit@14", "exit@15", "enter@30"}));
    enter.Dispose();
    exit.Dispose();
}

TEST_F(TriggerTest, EnterSignalsOnceWhenSubscribedWhileAlreadyInTheTargetPhase)
{
    holder->SetPhase(PelorinGamePhase::GameClear);
    int enters = 0;
    auto enter = trigger->ObservableEnter().Subscribe([&] { ++enters; });
    // 0.4 s is short of the 0.5 s delay; the next 0.2 s carries it past.
    context.StepSeconds(0.4);
    EXPECT_EQ(enters, 0);
    context.StepSeconds(0.2);
    EXPECT_EQ(enters, 1);
    context.engine.SetTimeScale(0.0);
    // The detour through Draw is needed because the holder drops a repeated GameClear, and the
    // trigger would then see no new entry.
    holder->SetPhase(PelorinGamePhase::Draw);
    holder->SetPhase(PelorinGamePhase::GameClear);
    context.StepSeconds(2.0);
    EXPECT_EQ(enters, 1); // delays stand still at time scale 0
    context.engine.SetTimeScale(1.0);
    context.StepSeconds(0.6);
    EXPECT_EQ(enters, 2);
    enter.Dispose();
}

// The subscription is made while the trigger lives and is still held when the target phase
// arrives. The full second stepped is twice the enter delay, so a signal that was merely late
// would still be counted.
TEST_F(TriggerTest, StreamsAreBuiltOnceAndEndWithTheTrigger)
{
    int enters = 0;
    auto enter = trigger->ObservableEnter().Subscribe([&] { ++enters; });
    engine::Destroy(trigger->gameObject());
    context.Step(1);
    holder->SetPhase(PelorinGamePhase::GameClear);
    context.StepSeconds(1.0);
    EXPECT_EQ(enters, 0);
    enter.Dispose();
}

TEST(TriggerWithoutContainerTest, MissingHolderIsReportedNotCrashed)
{
    test::LogCapture log;
    test::SceneTestContext context;
    // This scene has no container. Subscribing must still return a usable stream, one that stays
    // silent, and the missing holder shows up in the log.
    auto& trigger = context.CreateScene().CreateObject("t").AddComponent<PEL::Presenter::PelorinGamePhaseTrigger>();
    int signals = 0;
    auto enter = trigger.ObservableEnter().Subscribe([&] { ++signals; });
    context.Step(10);
    EXPECT_EQ(signals, 0);
    EXPECT_TRUE(log.Contains("no phase holder"));
    enter.Dispose();
}

} // namespace
