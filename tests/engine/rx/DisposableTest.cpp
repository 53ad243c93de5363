/*
 * Checks that a subscription's teardown runs exactly once, whoever ends it: its own handle, a bag,
 * the component or scene it is tied to, or the source going away. Most tests tie a subscription to
 * something, end that thing, and then look at a teardown counter, the source's observers or the
 * global count of live subscriptions. Destroying a component is deferred to the end of the frame,
 * so these tests step the context before they expect the effect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/rx/CompositeDisposable.h"
#include "engine/rx/EveryUpdate.h"
#include "engine/rx/ListenUntilDestroyed.h"
#include "engine/rx/LiveSubscriptionCount.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Timer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::rx::CompositeDisposable;
using engine::rx::Disposable;
using engine::rx::Subject;
using engine::rx::Unit;

/// A disposable that counts how often its teardown ran.
Disposable Counting(int& disposals)
{
    // The counter is captured by reference, so it must outlive every copy of the returned
    // disposable.
    return Disposable::Create([&disposals] { ++disposals; });
}

TEST(Disposable, DisposesOnceAndCopiesShareTheSubscription)
{
    // All three handles stand for one subscription: the first Dispose runs the teardown and the
    // two after it find it already done. A default-made handle counts as disposed, and disposing
    // it does nothing.
    int disposals = 0;
    Disposable original = Counting(disposals);
    Disposable copy = original;
    Disposable moved = std::move(copy);
    moved.Dispose();
    original.Dispose();
    moved.Dispose();
    EXPECT_EQ(disposals, 1);
    EXPECT_TRUE(original.IsDisposed());
    EXPECT_TRUE(Disposable().IsDisposed());
    Disposable().Dispose();
}

TEST(CompositeDisposable, DisposesEachEntryOnceAndLateAdditionsAtOnce)
{
    int a = 0, b = 0, late = 0;
    CompositeDisposable bag;
    bag.Add(Counting(a));
    Counting(b).AddTo(bag);
    EXPECT_EQ(bag.Count(), 2u);

    bag.Dispose();
    bag.Dispose();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(bag.IsDisposed());

    // A disposed bag stays closed: it disposes a new entry on arrival instead of storing it, so
    // the count remains 0.
    bag.Add(Counting(late));
    EXPECT_EQ(late, 1);
    EXPECT_EQ(bag.Count(), 0u);
}

TEST(CompositeDisposable, ClearEndsTheEntriesAndStaysOpen)
{
    int first = 0, second = 0;
    CompositeDisposable bag;
    bag.Add(Counting(first));
    // Unlike Dispose, Clear leaves the bag usable, so the second entry is kept and stays alive.
    bag.Clear();
    bag.Add(Counting(second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(bag.Count(), 1u);
    EXPECT_FALSE(bag.IsDisposed());
}

TEST(CompositeDisposable, CountsOnlyLiveEntriesAndDisposesWhenDestroyed)
{
    Subject<int> source;
    int disposals = 0;
    {
        // The inner scope makes the bag's destructor do the disposing, while the source and the
        // counter live on outside to be inspected.
        CompositeDisposable bag;
        source.Take(1).Subscribe([](int) {}).AddTo(bag);
        source.Subscribe([](int) {}).AddTo(bag);
        Counting(disposals).AddTo(bag);
        EXPECT_EQ(bag.Count(), 3u);
        source.OnNext(1); // the Take(1) subscription completes
        EXPECT_EQ(bag.Count(), 2u);
    }
    EXPECT_EQ(disposals, 1);
    EXPECT_FALSE(source.HasObservers());
}

TEST(CompositeDisposable, EntryThatDisposesTheBagDuringDisposal)
{
    int later = 0;
    CompositeDisposable bag;
    // Disposal re-enters the bag while it is already going through its entries. The inner call
    // must neither recurse without end nor make the next entry run twice or not at all.
    bag.Add(Disposable::Create([&] { bag.Dispose(); }));
    bag.Add(Counting(later));
    bag.Dispose();
    EXPECT_EQ(later, 1);
}

/// A component that only serves as a lifetime.
class Owner : public engine::Component {};

class LifetimeTest : public ::testing::Test {
protected:
    // The scene reference is bound from context, so context has to be declared before it; members
    // are initialised in declaration order.
    LifetimeTest() : scene(context.CreateScene()) {}
    Owner& MakeOwner(const std::string& name) { return scene.CreateObject(name).AddComponent<Owner>(); }

    test::SceneTestContext context;
    engine::Scene& scene;
};

TEST_F(LifetimeTest, SubscriptionEndsWhenTheComponentIsDestroyed)
{
    Subject<int> source;
    std::vector<int> seen;
    Owner& owner = MakeOwner("owner");
    Disposable subscription = source.Subscribe([&](int v) { seen.push_back(v); }).AddTo(owner);
    source.OnNext(1);
    // Destroying the game object takes its components along, so the subscription tied to the
    // component ends too. Value 2 still arrives because the frame has not ended; value 3 comes
    // after the step and is lost.
    engine::Destroy(owner.gameObject());
    source.OnNext(2); // destroys take effect at the end of the frame
    context.Step(1);
    source.OnNext(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_TRUE(subscription.IsDisposed());
    EXPECT_FALSE(source.HasObservers());
}

TEST_F(LifetimeTest, PendingDelayAndTimerDeliverNothingAfterTheComponentWentAway)
{
    Subject<int> source;
    int delivered = 0;
    Owner& owner = MakeOwner("owner");
    source.Delay(0.5).Subscribe([&](int) { ++delivered; }).AddTo(owner);
    engine::rx::Timer(0.5).Subscribe([&] { ++delivered; }).AddTo(owner);
    engine::rx::EveryUpdate().Subscribe([&](std::int64_t) { ++delivered; }).AddTo(owner);
    source.OnNext(1);
    // The component alone is destroyed here, while the delayed value and the timer are both still
    // pending. Each of them would raise the total above 1 if it outlived the owner.
    engine::Destroy(owner);
    context.Step(60);
    EXPECT_EQ(delivered, 1); // the every-frame stream of the destroy frame itself
}

TEST_F(LifetimeTest, SceneUnloadEndsTheSubscriptionsOfItsComponents)
{
    struct Presenter : engine::Component {
        engine::rx::ReactiveProperty<int>* phase = nullptr;
        std::vector<int>* seen = nullptr;
        void OnCreate() override
        {
            // OnCreate dereferences phase, which the scene setup below fills in only after
            // AddComponent has returned, so this relies on OnCreate running later than
            // AddComponent.
            phase->Delay(0.25).Subscribe([this](int p) { seen->push_back(p); }).AddTo(*this);
        }
    };
    engine::rx::ReactiveProperty<int> phase(1);
    std::vector<int> seen;
    context.Scenes().Register("Play", [&](engine::Scene& s) {
        auto& presenter = s.CreateObject("presenter").AddComponent<Presenter>();
        presenter.phase = &phase;
        presenter.seen = &seen;
    });
    context.Scenes().Register("Empty", [](engine::Scene&) {});
    // The count covers the whole process, so tests compare against a baseline rather than against
    // zero.
    const std::size_t baseline = engine::rx::LiveSubscriptionCount();
    ASSERT_NE(context.Scenes().LoadSceneNow("Play"), nullptr);
    // The property, the delay and the final callback together count as one live subscription, not
    // one per operator.
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), baseline + 1);
    phase.SetValue(2); // pending: due in 0.25 s
    ASSERT_NE(context.Scenes().LoadSceneNow("Empty"), nullptr);
    context.Step(60);
    // Two values were waiting in the delay, the replayed 1 and the written 2, and unloading the
    // scene drops both.
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(phase.HasObservers());
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), baseline);
}

TEST_F(LifetimeTest, DisposingFirstLetsGoOfTheComponent)
{
    Subject<int> source;
    Owner& owner = MakeOwner("owner");
    engine::Handle<Owner> ownerHandle(owner);
    Disposable subscription = source.Subscribe([](int) {}).AddTo(owner);
    std::weak_ptr<engine::rx::IDisposable> watch = subscription.Shared();
    subscription.Dispose();
    // The test's own handle has to be released as well, or it would keep the shared object alive
    // and the weak pointer could prove nothing about the component.
    subscription = {};
    // Nothing left on the component holds the subscription.
    EXPECT_TRUE(watch.expired());
    // The component must still be destroyed normally after a subscription tied to it has ended
    // early.
    engine::Destroy(owner);
    context.Step(1);
    EXPECT_FALSE(ownerHandle);
}

TEST_F(LifetimeTest, BagTiedToAComponent)
{
    int disposals = 0;
    Owner& owner = MakeOwner("owner");
    CompositeDisposable bag;
    // The bag is tied while still empty; the entry added afterwards is disposed with it, so the
    // order of tying and filling does not matter.
    bag.AsDisposable().AddTo(owner);
    Counting(disposals).AddTo(bag);
    engine::Destroy(owner);
    context.Step(1);
    EXPECT_EQ(disposals, 1);
    EXPECT_TRUE(bag.IsDisposed());
}

TEST_F(LifetimeTest, LiveCountReturnsToItsBaselineWhicheverWayASubscriptionEnds)
{
    const std::size_t baseline = engine::rx::LiveSubscriptionCount();
    auto source = std::make_unique<Subject<Unit>>();
    Owner& owner = MakeOwner("owner");
    CompositeDisposable bag;

    Disposable disposed = source->Subscribe([] {});
    Disposable completed = engine::rx::Timer(0.0).Subscribe([] {});
    source->Where([](Unit) { return true; }).Subscribe([] {}).AddTo(owner);
    source->Delay(1.0).Subscribe([] {}).AddTo(bag);
    Disposable orphaned = source->Subscribe([] {});
    source->OnNext();
    // The five are the plain subscription, the timer that has not fired yet, the filtered chain,
    // the delayed chain and the orphan; a chain counts once.
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), baseline + 5);

    // Each step ends one kind, taking the excess from 5 to 0: an explicit dispose, the timer
    // completing in a frame, the owner's destruction, the bag, and last the source itself, which
    // is what ends the orphan.
    disposed.Dispose();
    context.Step(1);
    engine::Destroy(owner);
    context.Step(1);
    bag.Dispose();
    source.reset();
    EXPECT_EQ(engine::rx::LiveSubscriptionCount(), baseline);
    EXPECT_TRUE(completed.IsDisposed());
    EXPECT_TRUE(orphaned.IsDisposed());
}

} // namespace

/// A component with a callback list, as buttons and labels have.
class Source : public engine::Component {
public:
    // Returns a reference so that listeners can be added to the component's own list; the tests
    // pass this accessor itself as a member pointer.
    engine::CallbackList<int>& Changed() { return _changed; }

private:
    engine::CallbackList<int> _changed;
};

TEST_F(LifetimeTest, ListenerLeavesTheSourceWhenItsOwnerGoes)
{
    Source& source = scene.CreateObject("source").AddComponent<Source>();
    Owner& owner = MakeOwner("owner");
    std::vector<int> seen;
    // Both ends are components: the source holds the callback, and the owner decides how long it
    // stays there.
    Disposable listening = engine::ListenUntilDestroyed(owner, source, &Source::Changed, [&](int v) { seen.push_back(v); });
    source.Changed().Invoke(1);
    EXPECT_EQ(source.Changed().Count(), 1u);

    engine::Destroy(owner);
    source.Changed().Invoke(2); // the owner is still there until the end of the frame
    context.Step(1);
    source.Changed().Invoke(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(source.Changed().Count(), 0u) << "a long-lived source keeps no entry of a gone owner";
    EXPECT_TRUE(listening.IsDisposed());
}

TEST_F(LifetimeTest, ListenerWhoseSourceGoesFirstOrThatIsDisposedEarly)
{
    // The source goes first: the owner's later end touches nothing (asan watches).
    Source& doomed = scene.CreateObject("doomed").AddComponent<Source>();
    Owner& owner = MakeOwner("owner");
    (void)engine::ListenUntilDestroyed(owner, doomed, &Source::Changed, [](int) {});
    // The owner outlives the list it was listening to, so its own teardown later has no entry left
    // to remove and must not reach into the destroyed source.
    engine::Destroy(doomed.gameObject());
    context.Step(1);
    engine::Destroy(owner);
    context.Step(1);

    // Disposed early: off the list at once, and nothing left on the owner that holds it.
    Source& source = scene.CreateObject("source").AddComponent<Source>();
    Owner& keeper = MakeOwner("keeper");
    int calls = 0;
    Disposable listening = engine::ListenUntilDestroyed(keeper, source, &Source::Changed, [&](int) { ++calls; });
    std::weak_ptr<engine::rx::IDisposable> watch = listening.Shared();
    listening.Dispose();
    // As with a plain subscription, the local handle is dropped so that only a reference kept by
    // the owner could stop the weak pointer from expiring.
    listening = {};
    source.Changed().Invoke(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(source.Changed().Count(), 0u);
    EXPECT_TRUE(watch.expired());
}
