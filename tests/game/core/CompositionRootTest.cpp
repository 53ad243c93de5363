/*
 * Builds the real project container over a memory store and checks which objects are shared for a
 * whole run and which are made anew for each game scene. SetUp registers a "Game" scene made by
 * the game's own scene installer plus one Probe. On every load the Probe resolves its dependencies
 * and adds them to the fixture's list, so tests can compare loads by pointer. The store has to be
 * current before the container is built, because building already writes to it.
 */
#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/rx/CompositeDisposable.h"
#include "engine/scene/SceneManager.h"
#include "game/core/CoreComponentsInstaller.h"
#include "game/core/GlobalValueDomain.h"
#include "game/core/PelorinGamePhase.h"
#include "game/core/PelorinInstaller.h"
#include "game/flow/CustomSceneManageDomain.h"
#include "game/flow/GameScenarioDomain.h"
#include "game/flow/IObservableStageProgress.h"
#include "game/flow/IPlayerPrefs.h"
#include "game/flow/IStageProgressController.h"
#include "game/flow/LoadStageIndexProvideDomain.h"
#include "game/flow/SceneFadeDomain.h"
#include "game/input/PelorinInputDomain.h"
#include "game/screens/PelorinScreenDomain.h"
#include "tests/support/TestSupport.h"


namespace {

using PEL::Definition::PelorinGamePhase;

/// What one game-scene component received, checked in its creation hook.
struct Received {
    // These shared pointers keep the objects of an earlier load alive after its scene is gone. A
    // later object therefore can't reuse an address, and comparing pointers between loads is
    // reliable.
    std::shared_ptr<GPM::IGamePhaseController> phaseController;
    std::shared_ptr<GPM::IGamePhasePresenter> phasePresenter;
    std::shared_ptr<PEL::Domain::IPelorinScreen> screen;
    std::shared_ptr<SDM::IPlayerPrefs> prefs;
    std::shared_ptr<Core::GlobalValueDomain> flags;
    std::shared_ptr<GSM::ISceneController> sceneController;
    std::shared_ptr<engine::rx::CompositeDisposable> bag;
    // Held without its type because the tests only compare its identity. It is not part of
    // filledBeforeCreate and gets its own null check.
    std::shared_ptr<void> inputDomain;
    bool filledBeforeCreate = false;
};

/// A game-scene component that keeps what its container gave it.
class Probe final : public engine::Component {
public:
    explicit Probe(std::vector<Received>& loads) : _loads(loads) {}
    void OnInject(engine::Container& container) override
    {
        _received.phaseController = container.Resolve<GPM::IGamePhaseController>();
        _received.phasePresenter = container.Resolve<GPM::IGamePhasePresenter>();
        _received.screen = container.Resolve<PEL::Domain::IPelorinScreen>();
        _received.prefs = container.Resolve<SDM::IPlayerPrefs>();
        _received.flags = container.Resolve<Core::GlobalValueDomain>();
        _received.sceneController = container.Resolve<GSM::ISceneController>();
        _received.bag = container.Resolve<engine::rx::CompositeDisposable>();
        _received.inputDomain = container.Resolve<PEL::Domain::PelorinInputDomain>();
    }
    void OnCreate() override
    {
        _received.filledBeforeCreate = _received.phaseController && _received.phasePresenter && _received.screen &&
                                       _received.prefs && _received.flags && _received.sceneController && _received.bag;
        _loads.push_back(_received);
    }

private:
    std::vector<Received>& _loads;
    Received _received;
};

/// A run's project container over a memory store, and a "Game" scene built on the game's scene
/// root with one probe.
class CompositionRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This comes before the build below, which creates the scene controller and with it writes
        // the stage index delta. With a later call that key would not reach this store.
        engine::PreferenceStore::SetCurrent(&store);
        context.Scenes().Register("Game", [this](engine::Scene& scene) {
            PEL::Installer::PelorinInstaller::InstallOn(scene);
            scene.CreateObject("Probe").AddComponent<Probe>(loads);
        });
        context.Scenes().Register("Other", [](engine::Scene&) {});
        holder = std::make_shared<GSM::GameSceneHolder>(std::vector<std::string>{"Game", "Game"});
        project = PEL::Installer::CoreComponentsInstaller(holder).BuildProjectContainer(context.Scenes());
    }
    void TearDown() override
    {
        // The engine shuts down while the store is still current, so code running during shutdown
        // can still reach it.
        context.engine.Shutdown();
        engine::PreferenceStore::SetCurrent(nullptr);
    }

    engine::PreferenceStore store;
    test::SceneTestContext context;
    std::vector<Received> loads;
    std::shared_ptr<GSM::GameSceneHolder> holder;
    std::shared_ptr<engine::Container> project;
};

// Nothing is resolved before the first key check, so the key can only have been written during the
// build. Readiness is a separate step and is asked for after one frame.
TEST_F(CompositionRootTest, ProjectBuildCreatesTheSceneControllerWithItsScenarioAndProviderAtOnce)
{
    EXPECT_EQ(context.Scenes().ProjectContainer(), project);
    // The controller was made by the build: its provider already decided this version's delta.
    EXPECT_TRUE(store.HasKey(std::string("decidedPlayStageIndexDelta") + PEL::Domain::ApplicationVersion()));
    // IsReady is asked of the concrete class, so the cast also checks which class is bound behind
    // the interface.
    auto controller = std::dynamic_pointer_cast<PEL::Domain::CustomSceneManageDomain>(project->Resolve<GSM::ISceneController>());
    ASSERT_NE(controller, nullptr);
    context.Step(1);
    EXPECT_TRUE(controller->IsReady());
    EXPECT_EQ(project->Resolve<GSM::ISceneController>(), project->Resolve<GSM::ISceneController>());
}

TEST_F(CompositionRootTest, ProjectObjectsAnswerEachOfTheirInterfacesWithOneInstance)
{
    EXPECT_EQ(project->Resolve<GSM::GameSceneHolder>(), holder);
    auto progress = project->Resolve<SDM::IObservableStageProgress>();
    auto progressController = project->Resolve<SDM::IStageProgressController>();
    // The two interfaces may be different base parts of one object with different addresses.
    // Casting to void* gives the start of the complete object, so equal results mean one instance.
    EXPECT_EQ(dynamic_cast<void*>(progress.get()), dynamic_cast<void*>(progressController.get()));
    // No such cast is needed here, as the concrete pointer converts to the interface pointer
    // before the two are compared.
    EXPECT_EQ(project->Resolve<Core::Domain::ISceneFade>().get(), project->Resolve<Core::Domain::SceneFadeDomain>().get());
    EXPECT_EQ(project->Resolve<Core::GlobalValueDomain>(), project->Resolve<Core::GlobalValueDomain>());
    EXPECT_EQ(project->Resolve<PEL::Domain::ILoadStageIndexProvider>(), project->Resolve<PEL::Domain::ILoadStageIndexProvider>());
    // Bound under its interfaces only.
    EXPECT_FALSE(project->HasBinding<GSM::GameScenarioDomain>());
    EXPECT_TRUE(project->HasBinding<GSM::IGameScenario>());
}

// A write to "Key" through the interface must appear in the raw store as "VantrelKey". The stage
// progress goes the same way: from nothing stored, one increment gives 1 under the prefixed name,
// and the bare name stays absent.
TEST_F(CompositionRootTest, PreferencesResolvedAnywhereWriteWithThePrefix)
{
    project->Resolve<SDM::IPlayerPrefs>()->SetInt("Key", 4);
    EXPECT_EQ(store.GetInt("VantrelKey", 0), 4);
    project->Resolve<SDM::IStageProgressController>()->IncrementStageProgress();
    EXPECT_EQ(store.GetInt("VantrelVYGzKj9ra9U8QM65", 0), 1);
    EXPECT_FALSE(store.HasKey("VYGzKj9ra9U8QM65"));
}

TEST_F(CompositionRootTest, EachLoadOfTheGameSceneGetsItsOwnSceneObjectsOverTheSameProjectObjects)
{
    context.Scenes().LoadSceneNow("Game");
    // Changes the first scene's phase so that a holder carried over to the second scene would show
    // Playing there and not WaitStart.
    loads.front().phaseController->SetPhase(PelorinGamePhase::Playing);
    context.Scenes().LoadSceneAsync("Game");
    // The asynchronous load is carried out during this frame, which also unloads the first scene.
    context.Step(1);
    ASSERT_EQ(loads.size(), 2u);
    // These references point into the vector, so they are taken after both loads have been added;
    // another push_back could move the elements.
    const Received& first = loads[0];
    const Received& second = loads[1];
    for (const Received& load : loads) {
        EXPECT_TRUE(load.filledBeforeCreate);
    }
    EXPECT_NE(first.phaseController, second.phaseController);
    EXPECT_NE(first.screen, second.screen);
    EXPECT_NE(first.bag, second.bag);
    EXPECT_EQ(second.phasePresenter->Phase<PelorinGamePhase>(), PelorinGamePhase::WaitStart); // fresh
    EXPECT_NE(first.inputDomain, nullptr);
    EXPECT_NE(first.inputDomain, second.inputDomain);
    EXPECT_EQ(first.prefs, second.prefs);
    EXPECT_EQ(first.flags, second.flags);
    EXPECT_EQ(first.sceneController, second.sceneController);
    EXPECT_EQ(first.prefs, project->Resolve<SDM::IPlayerPrefs>());
    EXPECT_TRUE(first.bag->IsDisposed()); // emptied by the first scene's SceneDisposer
    EXPECT_FALSE(second.bag->IsDisposed());
}

// The phase is set through the injected controller and read through the screen, then changed by
// the screen and read through the injected presenter. Both directions work only if the screen was
// given the same phase holder as the scene's components.
TEST_F(CompositionRootTest, SceneScreenCommandsWorkOnTheScenesPhaseHolder)
{
    context.Scenes().LoadSceneNow("Game");
    const Received& load = loads.front();
    // One object answers both phase interfaces.
    EXPECT_EQ(dynamic_cast<void*>(load.phaseController.get()), dynamic_cast<void*>(load.phasePresenter.get()));
    auto screen = std::dynamic_pointer_cast<PEL::Domain::PelorinScreenDomain>(load.screen);
    ASSERT_NE(screen, nullptr);
    load.phaseController->SetPhase(PelorinGamePhase::ShowResult);
    EXPECT_EQ(screen->Phase(), PelorinGamePhase::ShowResult);
    context.Step(1); // the controller is ready
    // Retry has two effects: it moves the scene's phase to Retry and sets AutoLoad on the flags
    // object, which is the project's and so outlasts this scene.
    screen->Retry();
    EXPECT_EQ(load.phasePresenter->Phase<PelorinGamePhase>(), PelorinGamePhase::Retry);
    EXPECT_TRUE(load.flags->AutoLoad);
    // The project's own binding has no phase holder to work on: refused with a log line, no crash.
    test::LogCapture log;
    // The log capture starts just before this call, so the counted error belongs to the refused
    // resolve and not to earlier setup.
    EXPECT_EQ(project->Resolve<PEL::Domain::IPelorinScreen>(), nullptr);
    EXPECT_GE(log.Count(engine::LogLevel::Error), 1u);
}

} // namespace
