/*
 * Checks how scenes are loaded, replaced, unloaded and searched through the scene manager. The
 * fixture registers builders for three small scenes, whose components log their hooks into one
 * recorder. A test asks for a load, either at once or queued for the end of a frame, steps the
 * engine where needed, then compares the recorded hooks, the names of loaded scenes or the active
 * scene. Handles show which objects were really destroyed.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Handle;
using engine::LoadSceneMode;

class Recording : public Component {
public:
    Recording(test::CallRecorder& calls, std::string name) : _calls(calls), _name(std::move(name)) {}
    void OnCreate() override { _calls.Add(_name + ".OnCreate"); }
    void OnFirstFrame() override { _calls.Add(_name + ".OnFirstFrame"); }
    void OnDisable() override { _calls.Add(_name + ".OnDisable"); }
    void OnDestroy() override { _calls.Add(_name + ".OnDestroy"); }

private:
    test::CallRecorder& _calls;
    std::string _name;
};

class SceneLoadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"A", "B", "C"}) {
            // Builders run later, at load time, so `name` is captured by value; it points at a
            // string literal and stays valid. Loading "A" makes objects A1 and A2.
            scenes().Register(name, [this, name](engine::Scene& scene) {
                scene.CreateObject(std::string(name) + "1").AddComponent<Recording>(calls, std::string(name) + "1");
                scene.CreateObject(std::string(name) + "2").AddComponent<Recording>(calls, std::string(name) + "2");
            });
        }
    }
    engine::SceneManager& scenes() { return context.Scenes(); }
    // In list order, with the persistent scene included, which is why expected lists begin with
    // DontDestroyOnLoad.
    std::vector<std::string> LoadedNames()
    {
        std::vector<std::string> names;
        for (engine::Scene* scene : scenes().LoadedScenes()) names.push_back(scene->Name());
        return names;
    }

    // Declared before `context` so that it is destroyed after it: components going down with the
    // engine still write here.
    test::CallRecorder calls;
    test::SceneTestContext context;
};

TEST_F(SceneLoadingTest, BuildRunsCreationHooksInOrderAndFirstFramesNextFrame)
{
    scenes().LoadSceneNow("A");
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"A1.OnCreate", "A2.OnCreate"}));
    EXPECT_EQ(scenes().ActiveScene()->Name(), "A");
    calls.Clear();
    context.Step(1);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"A1.OnFirstFrame", "A2.OnFirstFrame"}));
}

TEST_F(SceneLoadingTest, ReplacingLoadDestroysAllButSurvivorsInHookOrder)
{
    scenes().LoadSceneNow("A");
    scenes().LoadSceneNow("B", LoadSceneMode::Additive);
    GameObject& keeper = scenes().GetScene("A")->CreateObject("keeper");
    keeper.AddComponent<Recording>(calls, "K");
    engine::DontDestroyOnLoad(keeper);
    Handle<GameObject> keeperHandle(keeper);
    context.Step(1);
    calls.Clear();

    auto operation = scenes().LoadSceneAsync("C");
    EXPECT_FALSE(operation->IsDone());
    context.Step(1); // the load happens at the end of this frame
    EXPECT_TRUE(operation->Succeeded());
    // Old scenes go in load order, and each object gets both its hooks before the next one is
    // touched; C is built only after that. K is absent, since the keeper had moved to the
    // persistent scene.
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"A1.OnDisable", "A1.OnDestroy", "A2.OnDisable", "A2.OnDestroy",
                                                       "B1.OnDisable", "B1.OnDestroy", "B2.OnDisable", "B2.OnDestroy",
                                                       "C1.OnCreate", "C2.OnCreate"}));
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"DontDestroyOnLoad", "C"}));
    EXPECT_TRUE(keeperHandle);
    EXPECT_EQ(&keeperHandle->GetScene(), &scenes().PersistentScene());
    EXPECT_EQ(scenes().ActiveScene()->Name(), "C");
}

TEST_F(SceneLoadingTest, AdditiveLoadKeepsTheActiveSceneAndUnloadRemovesOne)
{
    scenes().LoadSceneNow("A");
    bool completed = false;
    // Attaching the callback after the call is in time, because the load waits for the end of the
    // frame.
    scenes().LoadSceneAsync("B", LoadSceneMode::Additive)->OnCompleted([&] { completed = true; });
    context.Step(1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"DontDestroyOnLoad", "A", "B"}));
    EXPECT_EQ(scenes().ActiveScene()->Name(), "A");

    // Makes B active so that the unload below takes away the active scene and the manager has to
    // fall back to A.
    EXPECT_TRUE(scenes().SetActiveScene(*scenes().GetScene("B")));
    context.Step(1);
    calls.Clear();
    auto unload = scenes().UnloadSceneAsync("B");
    context.Step(1);
    EXPECT_TRUE(unload->Succeeded());
    EXPECT_EQ(calls.Matching("B").size(), 4u);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"DontDestroyOnLoad", "A"}));
    EXPECT_EQ(scenes().ActiveScene()->Name(), "A");
}

TEST_F(SceneLoadingTest, UnknownNamesFailCleanly)
{
    test::LogCapture log;
    auto load = scenes().LoadSceneAsync("Nope");
    EXPECT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Succeeded());
    EXPECT_TRUE(log.Contains("Nope"));
    // A is registered but not loaded, so there is nothing to unload.
    auto unload = scenes().UnloadSceneAsync("A");
    context.Step(1);
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FALSE(unload->Succeeded());
    EXPECT_EQ(scenes().LoadSceneNow("Nope"), nullptr);
}

TEST_F(SceneLoadingTest, LoadRequestedFromACreationHookWaitsForTheNextFrame)
{
    struct Chain : Component {
        // Runs during the single step below, and the queued load is carried out when that same
        // frame ends.
        void OnFirstFrame() override { gameObject().GetScene().Manager().LoadSceneAsync("B"); }
    };
    scenes().Register("Chain", [](engine::Scene& scene) { scene.CreateObject("c").AddComponent<Chain>(); });
    scenes().LoadSceneNow("Chain");
    context.Step(1);
    EXPECT_EQ(scenes().ActiveScene()->Name(), "B");
}

TEST_F(SceneLoadingTest, TimerThatOutlivesItsSceneIsHarmless)
{
    scenes().LoadSceneNow("A");
    Handle<Component> owner(scenes().FindFirst<Recording>());
    int fired = 0;
    // The timer belongs to the engine, not to scene A, so it fires after the scene is gone.
    // `owner` is copied into the callback; `fired` is captured by reference and outlives the step.
    context.engine.Timers().After(0.5, [&, owner] {
        ++fired;
        // The owner is gone by now: the handle reads empty instead of dangling.
        EXPECT_FALSE(owner);
    });
    scenes().LoadSceneAsync("B");
    context.StepSeconds(1.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(SceneLoadingTest, ReloadingTheSameSceneBuildsFreshObjects)
{
    scenes().LoadSceneNow("A");
    Handle<Component> first(scenes().FindFirst<Recording>());
    // The name is the same but the load still replaces: the old objects are destroyed, and the
    // handle does not pick up their successors.
    scenes().LoadSceneAsync("A");
    context.Step(1);
    EXPECT_FALSE(first);
    EXPECT_NE(scenes().FindFirst<Recording>(), nullptr);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"DontDestroyOnLoad", "A"}));
}

TEST_F(SceneLoadingTest, SearchOrderFollowsSceneLoadOrder)
{
    scenes().LoadSceneNow("B");
    scenes().LoadSceneNow("A", LoadSceneMode::Additive);
    auto all = scenes().FindAll<Recording>();
    ASSERT_EQ(all.size(), 4u);
    // B was loaded first, so its two components take places 0 and 1, ahead of A's despite the
    // names.
    EXPECT_EQ(&all[0]->gameObject().GetScene(), scenes().GetScene("B"));
    EXPECT_EQ(&all[3]->gameObject().GetScene(), scenes().GetScene("A"));
}

TEST_F(SceneLoadingTest, BatchInjectsEveryComponentBeforeAnyCreationHook)
{
    std::vector<std::string> order;
    struct Injected : Component {
        std::vector<std::string>* order = nullptr;
        std::string name;
        void OnInject(engine::Container&) override {}
        void OnCreate() override { order->push_back(name + ".OnCreate"); }
    };
    engine::Scene& scene = context.CreateScene();
    {
        // Holds back injection and creation hooks until it leaves scope, then injects for the
        // whole batch before the first OnCreate. That also leaves time to set `order`, which
        // OnCreate dereferences.
        engine::CreationBatch batch(scenes(), [&](Component& c) {
            order.push_back(static_cast<Injected&>(c).name + ".inject");
        });
        for (const char* name : {"x", "y"}) {
            auto& c = scene.CreateObject(name).AddComponent<Injected>();
            c.order = &order;
            c.name = name;
        }
        EXPECT_TRUE(order.empty());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"x.inject", "y.inject", "x.OnCreate", "y.OnCreate"}));
}

} // namespace
