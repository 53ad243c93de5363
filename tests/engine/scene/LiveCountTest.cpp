#include <gtest/gtest.h>

#include <functional>

#include "engine/rx/Rx.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Component;
using engine::GameObject;

/// The live figures a dump shows and the soak watches.
struct Live {
    std::size_t objects = engine::GameObject::LiveCount();
    std::size_t components = engine::Component::LiveCount();
    std::size_t subscriptions = engine::rx::LiveSubscriptionCount();
    friend bool operator==(const Live&, const Live&) = default;
};

std::ostream& operator<<(std::ostream& out, const Live& live)
{
    return out << "{objects " << live.objects << ", components " << live.components << ", subscriptions "
               << live.subscriptions << "}";
}

/// A stream that outlives every scene, as the project's services do.
engine::rx::Subject<int>& ProjectStream()
{
    static engine::rx::Subject<int> stream;
    return stream;
}

/// Listens to the project's stream for its own lifetime, and to a sibling's property.
class Listener : public Component {
public:
    void OnCreate() override
    {
        ProjectStream().Subscribe([this](int value) { heard += value; }).AddTo(*this);
        if (auto* source = gameObject().GetComponent<Listener>(); source && source != this) {
            source->level.Subscribe([this](int value) { heard += value; }).AddTo(*this);
        }
    }
    engine::rx::ReactiveProperty<int> level{0};
    int heard = 0;
};

class LiveCountTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Two roots, one with two children; five components; six subscriptions (one per
        // component to the project's stream, and Root's second listener to the first one's level).
        scenes().Register("Level", [](engine::Scene& scene) {
            GameObject& root = scene.CreateObject("Root");
            root.AddComponent<Listener>();
            root.AddComponent<Listener>();
            scene.CreateObject("Child1", &root.transform()).AddComponent<Listener>();
            scene.CreateObject("Child2", &root.transform()).AddComponent<Listener>();
            scene.CreateObject("Other").AddComponent<Listener>();
        });
        scenes().Register("Empty", [](engine::Scene&) {});
        scenes().LoadSceneNow("Empty");
        context.Step(1);
        baseline = Live{};
    }
    engine::SceneManager& scenes() { return context.Scenes(); }

    test::SceneTestContext context;
    Live baseline;
};

TEST_F(LiveCountTest, FiguresComeBackToTheBaselineAfterEachWayOfEndingThings)
{
    struct Case {
        const char* name;
        /// Starts from the empty scene; leaves `Level` loaded in some form.
        std::function<void(LiveCountTest&)> load;
        /// Ends what `load` made; the frame it takes is stepped after it.
        std::function<void(LiveCountTest&)> end;
    };
    const Case cases[] = {
        {"replacing load, then back",
         [](LiveCountTest& t) { t.scenes().LoadSceneAsync("Level"); },
         [](LiveCountTest& t) { t.scenes().LoadSceneAsync("Empty"); }},
        {"additive load, then unload",
         [](LiveCountTest& t) { t.scenes().LoadSceneAsync("Level", engine::LoadSceneMode::Additive); },
         [](LiveCountTest& t) { t.scenes().UnloadSceneAsync("Level"); }},
        {"every root destroyed",
         [](LiveCountTest& t) { t.scenes().LoadSceneAsync("Level", engine::LoadSceneMode::Additive); },
         [](LiveCountTest& t) {
             engine::Destroy(*t.scenes().FindObject("Root"));
             engine::Destroy(*t.scenes().FindObject("Other"));
         }},
        {"reloaded ten times, then back",
         [](LiveCountTest& t) {
             for (int i = 0; i < 10; ++i) {
                 t.scenes().LoadSceneAsync("Level");
                 t.context.Step(1);
             }
         },
         [](LiveCountTest& t) { t.scenes().LoadSceneAsync("Empty"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.load(*this);
        context.Step(1);
        const Live loaded;
        EXPECT_EQ(loaded.objects, baseline.objects + 4);
        EXPECT_EQ(loaded.components, baseline.components + 5);
        EXPECT_EQ(loaded.subscriptions, baseline.subscriptions + 6);

        c.end(*this);
        // Destroys and unloads take effect at the end of the frame, not before.
        EXPECT_EQ(Live{}, loaded);
        context.Step(1);
        EXPECT_EQ(Live{}, baseline);
        ProjectStream().OnNext(1);  // nothing left to hear it
    }
}

TEST_F(LiveCountTest, DestroyingOneComponentOrOneChildEndsOnlyWhatItHeld)
{
    scenes().LoadSceneAsync("Level", engine::LoadSceneMode::Additive);
    context.Step(1);
    const Live loaded;

    GameObject* root = scenes().FindObject("Root");
    ASSERT_NE(root, nullptr);
    // The second listener on Root holds two subscriptions: the project's stream and the first's level.
    engine::Destroy(*root->GetComponents<Listener>()[1]);
    context.Step(1);
    EXPECT_EQ(Live{}, (Live{loaded.objects, loaded.components - 1, loaded.subscriptions - 2}));

    engine::Destroy(*scenes().FindObject("Root/Child1"));
    context.Step(1);
    EXPECT_EQ(Live{}, (Live{loaded.objects - 1, loaded.components - 2, loaded.subscriptions - 3}));

    scenes().UnloadSceneAsync("Level");
    context.Step(1);
    EXPECT_EQ(Live{}, baseline);
}

TEST_F(LiveCountTest, ShutdownEndsTheSurvivorsToo)
{
    scenes().LoadSceneAsync("Level");
    context.Step(1);
    engine::DontDestroyOnLoad(*scenes().FindObject("Other"));
    scenes().LoadSceneAsync("Empty");
    context.Step(1);
    // The survivor and its one subscription stay over the load.
    EXPECT_EQ(Live{}, (Live{baseline.objects + 1, baseline.components + 1, baseline.subscriptions + 1}));

    scenes().UnloadEverything();
    EXPECT_EQ(Live{}, baseline);
}

} // namespace
