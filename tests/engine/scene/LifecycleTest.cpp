/*
 * Pins down the order and timing of component hooks, then the behaviour of transforms and
 * routines. Probe components write their hooks into one shared call recorder; a test sets up
 * objects, steps some frames and compares the record with the list it expects. Callbacks on a
 * probe let a test create, destroy or toggle things in the middle of a frame. The transform tests
 * need no frames, and the routine tests look at the frame numbers in which coroutines resumed.
 */
#include <gtest/gtest.h>

#include "engine/scene/Routine.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Handle;

/// Records every hook it gets as "<name>.<Hook>".
class Probe : public Component {
public:
    // Keeps a reference to the recorder, which therefore has to outlive the component.
    Probe(test::CallRecorder& recorder, std::string name) : _recorder(recorder), _name(std::move(name)) {}
    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onCreate;
    std::function<void(Probe&)> onDestroy;
    // Off by default: fixed steps do not fall once per frame, so they would clutter lists that
    // count frames.
    bool recordPhysics = false;

    void OnCreate() override
    {
        Record("OnCreate");
        if (onCreate) onCreate(*this);
    }
    void OnEnable() override { Record("OnEnable"); }
    void OnFirstFrame() override { Record("OnFirstFrame"); }
    void OnUpdate() override
    {
        Record("OnUpdate");
        if (onUpdate) onUpdate(*this);
    }
    void OnLateUpdate() override { Record("OnLateUpdate"); }
    void OnPhysicsStep() override
    {
        if (recordPhysics) Record("OnPhysicsStep");
    }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override
    {
        Record("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void OnPause(bool paused) override { Record(paused ? "OnPause(true)" : "OnPause(false)"); }

    const std::string& Name() const { return _name; }

private:
    void Record(const std::string& hook) { _recorder.Add(_name + "." + hook); }
    test::CallRecorder& _recorder;
    std::string _name;
};

class LifecycleTest : public ::testing::Test {
protected:
    // The recorder outlives the engine: shutdown hooks still record.
    test::CallRecorder calls;
    test::SceneTestContext context;
};

TEST_F(LifecycleTest, FrameOrderOfHooks)
{
    engine::Scene& scene = context.CreateScene();
    scene.CreateObject("a").AddComponent<Probe>(calls, "A").recordPhysics = true;
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"A.OnCreate", "A.OnEnable"}));
    calls.Clear();

    // 0.02 s is one fixed step: a 1/60 s frame runs none, the next frames run one on 3 of 5 frames.
    context.Step(2);
    // Two frames add up to 0.033 s, enough for one 0.02 s step, which runs ahead of the second
    // frame's OnUpdate.
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"A.OnFirstFrame", "A.OnUpdate", "A.OnLateUpdate",
                                                       "A.OnPhysicsStep", "A.OnUpdate", "A.OnLateUpdate"}));
}

TEST_F(LifecycleTest, ComponentCreatedMidFrameGetsItsFirstFrameNextFrame)
{
    engine::Scene& scene = context.CreateScene();
    auto& spawner = scene.CreateObject("spawner").AddComponent<Probe>(calls, "S");
    // OnUpdate runs again in the second step; without the flag it would spawn a second child then.
    bool spawned = false;
    spawner.onUpdate = [&](Probe& self) {
        if (!spawned) {
            spawned = true;
            self.gameObject().GetScene().CreateObject("child").AddComponent<Probe>(calls, "C");
        }
    };
    context.Step(1);
    // Creation and enabling happen inside AddComponent. The frame that is under way gives the
    // child nothing more, though it was created during the update walk.
    EXPECT_EQ(calls.Matching("C."), (std::vector<std::string>{"C.OnCreate", "C.OnEnable"}));
    calls.Clear();
    context.Step(1);
    EXPECT_EQ(calls.Matching("C."), (std::vector<std::string>{"C.OnFirstFrame", "C.OnUpdate", "C.OnLateUpdate"}));
}

TEST_F(LifecycleTest, DestroyDuringTheWalkTakesEffectAtFrameEnd)
{
    engine::Scene& scene = context.CreateScene();
    auto& killer = scene.CreateObject("killer").AddComponent<Probe>(calls, "K");
    GameObject& victimObject = scene.CreateObject("victim");
    victimObject.AddComponent<Probe>(calls, "V");
    Handle<GameObject> victim(victimObject);
    // Uses up the first frame of both probes, so the list below starts with OnUpdate.
    context.Step(1);
    // The killer was created first and is walked first, so the victim's OnUpdate comes after
    // Destroy was called on it.
    killer.onUpdate = [&](Probe&) {
        if (GameObject* v = victim.Get()) {
            engine::Destroy(*v);
        }
    };
    calls.Clear();
    context.Step(1);
    // The victim still gets this frame's hooks, then its disable and destroy hooks at the end.
    EXPECT_EQ(calls.Matching("V."),
              (std::vector<std::string>{"V.OnUpdate", "V.OnLateUpdate", "V.OnDisable", "V.OnDestroy"}));
    EXPECT_FALSE(victim);
    EXPECT_EQ(victim.Get(), nullptr);
}

TEST_F(LifecycleTest, EnableAndDisableDuringTheWalkAffectLaterComponentsThisFrame)
{
    engine::Scene& scene = context.CreateScene();
    auto& toggler = scene.CreateObject("toggler").AddComponent<Probe>(calls, "T");
    auto& sleeper = scene.CreateObject("sleeper").AddComponent<Probe>(calls, "S");
    auto& waker = scene.CreateObject("waker").AddComponent<Probe>(calls, "W");
    // All three get their OnFirstFrame here, the waker included, before it is disabled. Otherwise
    // W.OnFirstFrame would show up when it wakes.
    context.Step(1);
    waker.SetEnabled(false);
    context.Step(1);
    bool toggled = false;
    toggler.onUpdate = [&](Probe&) {
        if (!toggled) {
            toggled = true;
            sleeper.SetEnabled(false);
            waker.SetEnabled(true);
        }
    };
    calls.Clear();
    context.Step(2);
    // The woken component has had its first frame: it gets the rest of this frame's walk, while
    // the one put to sleep gets none of it.
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"T.OnUpdate", "S.OnDisable", "W.OnEnable", "W.OnUpdate",
                                                       "T.OnLateUpdate", "W.OnLateUpdate", "T.OnUpdate",
                                                       "W.OnUpdate", "T.OnLateUpdate", "W.OnLateUpdate"}));
}

TEST_F(LifecycleTest, HandleToDestroyedComponentReadsEmptyAndSlotReuseDoesNotRevive)
{
    engine::Scene& scene = context.CreateScene();
    GameObject& object = scene.CreateObject("o");
    Handle<Probe> probe(object.AddComponent<Probe>(calls, "P"));
    // Only queues the removal: the handle stays valid until the end of the next step. The object
    // itself lives on.
    engine::Destroy(*probe);
    EXPECT_TRUE(probe);
    context.Step(1);
    EXPECT_FALSE(probe);
    // A new component may reuse the slot; the old handle must not see it.
    object.AddComponent<Probe>(calls, "Q");
    EXPECT_FALSE(probe);
    EXPECT_NE(object.GetComponent<Probe>(), nullptr);
}

TEST_F(LifecycleTest, InactiveObjectGetsNoHooksUntilActivated)
{
    engine::Scene& scene = context.CreateScene();
    GameObject& parent = scene.CreateObject("parent");
    // The child is active in itself; its inactive parent is what holds back its hooks. Creation is
    // put off too, and OnCreate then runs once, on the first activation.
    GameObject& child = scene.CreateObject("child", &parent.transform());
    parent.SetActive(false);
    child.AddComponent<Probe>(calls, "C");
    context.Step(3);
    EXPECT_TRUE(calls.Calls().empty());
    parent.SetActive(true);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"C.OnCreate", "C.OnEnable"}));
    calls.Clear();
    parent.SetActive(false);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"C.OnDisable"}));
    calls.Clear();
    parent.SetActive(true);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"C.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentWaitsForItsFirstFrame)
{
    engine::Scene& scene = context.CreateScene();
    auto& probe = scene.CreateObject("o").AddComponent<Probe>(calls, "P");
    // AddComponent has already run OnCreate and OnEnable, so a component can be disabled before it
    // had its first frame. OnFirstFrame stays owed over the frames in between and comes after the
    // next OnEnable.
    probe.SetEnabled(false);
    context.Step(2);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"P.OnCreate", "P.OnEnable", "P.OnDisable"}));
    calls.Clear();
    probe.SetEnabled(true);
    context.Step(1);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"P.OnEnable", "P.OnFirstFrame", "P.OnUpdate", "P.OnLateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingAParentDestroysChildrenParentFirst)
{
    engine::Scene& scene = context.CreateScene();
    GameObject& parent = scene.CreateObject("parent");
    parent.AddComponent<Probe>(calls, "P");
    GameObject& child = scene.CreateObject("child", &parent.transform());
    child.AddComponent<Probe>(calls, "C");
    Handle<GameObject> childHandle(child);
    calls.Clear();
    engine::Destroy(parent);
    context.Step(1);
    // OnD matches both OnDisable and OnDestroy, two per probe. The count comes first because `pos`
    // yields the list's size for a call that is absent, and that could pass as a late position.
    EXPECT_EQ(calls.Matching("P.OnD").size() + calls.Matching("C.OnD").size(), 4u);
    const auto& all = calls.Calls();
    auto pos = [&](const std::string& call) { return std::find(all.begin(), all.end(), call) - all.begin(); };
    EXPECT_LT(pos("P.OnDisable"), pos("P.OnDestroy"));
    EXPECT_LT(pos("P.OnDestroy"), pos("C.OnDisable"));
    EXPECT_FALSE(childHandle);
}

TEST_F(LifecycleTest, DestroyHookMayDestroyAnotherObject)
{
    engine::Scene& scene = context.CreateScene();
    auto& first = scene.CreateObject("first").AddComponent<Probe>(calls, "F");
    GameObject& second = scene.CreateObject("second");
    second.AddComponent<Probe>(calls, "S");
    Handle<GameObject> secondHandle(second);
    // Runs while the end-of-frame destruction is going on. The object it adds has to go within the
    // same step, as that is all the test allows, and only once.
    first.onDestroy = [&](Probe&) {
        if (secondHandle) engine::Destroy(*secondHandle);
    };
    engine::Destroy(first.gameObject());
    context.Step(1);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(calls.Matching("S.OnDestroy").size(), 1u);
}

TEST_F(LifecycleTest, SearchByTypeReturnsFirstActiveInCreationOrder)
{
    engine::Scene& scene = context.CreateScene();
    GameObject& inactive = scene.CreateObject("inactive");
    // Added while the object is still active and switched off after, so it is the oldest probe yet
    // hidden from a default search. Passing true lets the search see it.
    inactive.AddComponent<Probe>(calls, "I");
    inactive.SetActive(false);
    auto& first = scene.CreateObject("first").AddComponent<Probe>(calls, "F");
    scene.CreateObject("second").AddComponent<Probe>(calls, "S");
    EXPECT_EQ(context.Scenes().FindFirst<Probe>(), &first);
    EXPECT_EQ(context.Scenes().FindFirst<Probe>(true)->Name(), "I");
    EXPECT_EQ(context.Scenes().FindAll<Probe>().size(), 2u);
}

TEST_F(LifecycleTest, PauseReachesActiveComponents)
{
    engine::Scene& scene = context.CreateScene();
    scene.CreateObject("o").AddComponent<Probe>(calls, "P");
    calls.Clear();
    context.engine.SetPaused(true);
    // Repeats the current state, so it sends no hook: three calls give two records. The hooks
    // arrive inside SetPaused, with no frame stepped.
    context.engine.SetPaused(true);
    context.engine.SetPaused(false);
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"P.OnPause(true)", "P.OnPause(false)"}));
}

// --- transforms --------------------------------------------------------------------------------

TEST(TransformTest, ReparentingKeepsWorldPlacement)
{
    test::SceneTestContext context;
    engine::Scene& scene = context.CreateScene();
    GameObject& parent = scene.CreateObject("parent");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetEulerAngles({0, 0, 90});
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& child = scene.CreateObject("child");
    // World offset from the parent is (0, 4, 0). Turning it back by 90 degrees gives (4, 0, 0),
    // and dividing by scale 2 gives the local (2, 0, 0) checked below.
    child.transform().SetPosition({10, 4, 0});
    child.transform().SetParent(&parent.transform());
    const glm::vec3 world = child.transform().Position();
    EXPECT_NEAR(world.x, 10.0f, 1e-5f);
    EXPECT_NEAR(world.y, 4.0f, 1e-5f);
    // Rotating +x by +90 degrees about z gives +y: the child sits at local (2, 0, 0) in a scale-2 parent.
    EXPECT_NEAR(child.transform().LocalPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(child.transform().LocalPosition().y, 0.0f, 1e-5f);
    // World scale stays 1, so the local scale has become 1 / 2 = 0.5.
    EXPECT_NEAR(child.transform().LossyScale().x, 1.0f, 1e-5f);

    // With false the local values are kept instead of the world placement, so local (2, 0, 0) is
    // now the world position.
    child.transform().SetParent(nullptr, false);
    EXPECT_NEAR(child.transform().Position().x, 2.0f, 1e-5f);
}

TEST(TransformTest, EulerAnglesRoundTrip)
{
    const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 0, 90}, {45, 0, 0}, {0, 270, 0}, {350, 10, 200}};
    for (const glm::vec3& degrees : cases) {
        const glm::quat q = engine::Transform::EulerToQuat(degrees);
        const glm::quat back = engine::Transform::EulerToQuat(engine::Transform::QuatToEuler(q));
        // Compares rotations, not angles, because different Euler triples can mean the same turn.
        // q and -q are the same rotation as well, hence the absolute value of the dot product.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << degrees.x << "," << degrees.y << "," << degrees.z;
    }
    const glm::vec3 turned = engine::Transform::EulerToQuat({0, 0, 90}) * glm::vec3(1, 0, 0);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
}

TEST(TransformTest, FindByPathAndObjectPath)
{
    test::SceneTestContext context;
    engine::Scene& scene = context.CreateScene();
    GameObject& canvas = scene.CreateObject("Canvas");
    GameObject& panel = scene.CreateObject("Panel", &canvas.transform());
    GameObject& button = scene.CreateObject("Button", &panel.transform());
    EXPECT_EQ(scene.Find("Canvas/Panel/Button"), &button);
    EXPECT_EQ(context.Scenes().FindObject("Canvas/Panel"), &panel);
    EXPECT_EQ(scene.Find("Canvas/Nope"), nullptr);
    EXPECT_EQ(button.Path(), "Canvas/Panel/Button");
}

// --- routines -----------------------------------------------------------------------------------

class RoutineHost : public Component {
public:
    std::vector<std::int64_t> frames;
    // The code after co_await uses `this`, so it must not resume once the host is destroyed;
    // RoutineEndsWithItsOwner covers that.
    engine::Routine WaitSeconds(double seconds)
    {
        co_await engine::WaitForSeconds{seconds};
        frames.push_back(engine::Engine::Current().GetClock().frameCount);
    }
    engine::Routine WaitTwoFrames()
    {
        co_await engine::WaitFrames{2};
        frames.push_back(engine::Engine::Current().GetClock().frameCount);
    }
};

TEST(RoutineTest, SecondsAreScaledAndExact)
{
    test::SceneTestContext context;
    auto& host = context.CreateScene().CreateObject("host").AddComponent<RoutineHost>();
    context.Step(1); // frame 0 at 1/60 s
    // Started between frames 0 and 1, so the wait counts frames 1 to 420: 7 * 60 = 420. Rounding
    // errors piling up over the frames could shift the result by one.
    host.StartRoutine(host.WaitSeconds(7.0));
    context.Step(500);
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.frames[0], 420); // 7 s of 1/60 s frames after frame 0
}

TEST(RoutineTest, TimeScaleZeroHoldsWaitsButFramesPass)
{
    test::SceneTestContext context;
    auto& host = context.CreateScene().CreateObject("host").AddComponent<RoutineHost>();
    context.engine.SetTimeScale(0.0);
    host.StartRoutine(host.WaitSeconds(0.1));
    host.StartRoutine(host.WaitTwoFrames());
    context.Step(100);
    // Only the two-frame wait has ended, as it counts frames and not scaled time. The 0.1 s wait
    // needs 6 frames at scale 1, which the 10 below cover.
    EXPECT_EQ(host.frames.size(), 1u);
    context.engine.SetTimeScale(1.0);
    context.Step(10);
    EXPECT_EQ(host.frames.size(), 2u);
}

TEST(RoutineTest, RoutineEndsWithItsOwner)
{
    test::SceneTestContext context;
    auto& host = context.CreateScene().CreateObject("host").AddComponent<RoutineHost>();
    host.StartRoutine(host.WaitSeconds(1.0));
    engine::Destroy(host.gameObject());
    // 120 frames are 2 s, well past the wait, but the host goes at the end of the first.
    context.Step(120);
    EXPECT_EQ(context.Scenes().Routines().Count(), 0u);
}

TEST(RoutineTest, DeactivationStopsRoutines)
{
    test::SceneTestContext context;
    auto& host = context.CreateScene().CreateObject("host").AddComponent<RoutineHost>();
    host.StartRoutine(host.WaitSeconds(0.5));
    host.gameObject().SetActive(false);
    // Switching back on does not bring the routine back: 2 s pass, four times the wait, and
    // nothing is recorded.
    host.gameObject().SetActive(true);
    context.Step(120);
    EXPECT_TRUE(host.frames.empty());
}

} // namespace
