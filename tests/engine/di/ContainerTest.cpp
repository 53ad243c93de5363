/*
 * Checks a single container from binding to release: how many objects each lifetime gives, which
 * types a binding answers to, eager creation, injection, errors and ownership. Many cases are rows
 * of a table with an install step that fills a new container and a resolve step that is then
 * judged, so a new case is usually a new row. A captured log runs alongside, since a failed lookup
 * gives null and writes an error instead of throwing. Objects are told apart by address, after a
 * cast to their concrete type where interfaces are involved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/di/Container.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Container;

// --- a small graph of domain types -----------------------------------------------------------------

struct IA {
    virtual ~IA() = default;
    virtual int A() const = 0;
};
struct IB {
    virtual ~IB() = default;
    virtual int B() const = 0;
};

/// Answers both interfaces; the second base sits at a non-zero offset, so a wrong cast shows.
struct AB : IA, IB {
    using Interfaces = engine::Interfaces<IA, IB>;
    // The two answers differ, so a call that lands in the wrong base shows as a wrong number.
    int A() const override { return 1; }
    int B() const override { return 2; }
};

struct Plain {
    int value = 7;
};

struct ILeaf {
    virtual ~ILeaf() = default;
};
struct Leaf : ILeaf {};

struct IMid {
    virtual ~IMid() = default;
    virtual std::shared_ptr<ILeaf> GetLeaf() const = 0;
};
struct Mid : IMid {
    using Inject = engine::Inject<ILeaf>;
    // The constructor takes its parameters in the order of the Inject list, one shared pointer for
    // each type named there.
    explicit Mid(std::shared_ptr<ILeaf> leaf) : leaf(std::move(leaf)) {}
    std::shared_ptr<ILeaf> GetLeaf() const override { return leaf; }
    std::shared_ptr<ILeaf> leaf;
};

struct Top {
    using Inject = engine::Inject<IMid, ILeaf>;
    // Asks for the leaf both directly and through the mid, so a test can compare the two ways to
    // it.
    Top(std::shared_ptr<IMid> mid, std::shared_ptr<ILeaf> leaf) : mid(std::move(mid)), leaf(std::move(leaf)) {}
    std::shared_ptr<IMid> mid;
    std::shared_ptr<ILeaf> leaf;
};

// The IA and IB parts of one AB have different addresses, so comparing them raw would make one
// object look like two. The cast brings both back to the start of the AB, and gives null for any
// other type.
const AB* Concrete(const std::shared_ptr<IA>& a) { return dynamic_cast<const AB*>(a.get()); }
const AB* Concrete(const std::shared_ptr<IB>& b) { return dynamic_cast<const AB*>(b.get()); }

// --- lifetimes -----------------------------------------------------------------------------------

struct LifetimeCase {
    const char* name;
    std::function<void(Container&)> install;
    /// Resolves twice and returns the two concrete objects.
    std::function<std::pair<const void*, const void*>(Container&)> resolveTwice;
    // Whether both resolves must give one object.
    bool same;
};

std::pair<const void*, const void*> PlainTwice(Container& c)
{
    // Both temporary handles live until the return statement ends, so two transients exist at the
    // same time and can't have the same address. The pointers are for comparing, not for reading:
    // a transient may be gone once this returns.
    return {c.Resolve<Plain>().get(), c.Resolve<Plain>().get()};
}
std::pair<const void*, const void*> AThenB(Container& c)
{
    return {Concrete(c.Resolve<IA>()), Concrete(c.Resolve<IB>())};
}

TEST(ContainerLifetimeTest, SingleCachedAndTransientGiveTheRightNumberOfObjects)
{
    const std::vector<LifetimeCase> cases = {
        {"single", [](Container& c) { c.Bind<Plain>().AsSingle(); }, PlainTwice, true},
        {"cached", [](Container& c) { c.Bind<Plain>().AsCached(); }, PlainTwice, true},
        {"transient", [](Container& c) { c.Bind<Plain>().AsTransient(); }, PlainTwice, false},
        {"default is transient", [](Container& c) { c.Bind<Plain>(); }, PlainTwice, false},
        {"single shared by two interface bindings",
         [](Container& c) {
             // A single is shared by concrete type: both bindings name AB, so they give the same
             // object.
             c.Bind<IA>().To<AB>().AsSingle();
             c.Bind<IB>().To<AB>().AsSingle();
         },
         AThenB, true},
        {"cached is one per binding",
         [](Container& c) {
             // A cached object belongs to its binding, so the same two lines with AsCached give
             // two objects.
             c.Bind<IA>().To<AB>().AsCached();
             c.Bind<IB>().To<AB>().AsCached();
         },
         AThenB, false},
        {"one cached binding under both interfaces", [](Container& c) { c.BindInterfacesTo<AB>().AsCached(); },
         AThenB, true},
        {"single shared by self and interface bindings",
         [](Container& c) {
             c.BindInterfacesTo<AB>().AsSingle();
             c.Bind<AB>().AsSingle();
         },
         [](Container& c) -> std::pair<const void*, const void*> {
             return {Concrete(c.Resolve<IB>()), c.Resolve<AB>().get()};
         },
         true},
        {"instance bound as single is the single of its type",
         [](Container& c) {
             // The first binding would create an AB of its own, but the instance below is
             // registered as the single of that type, so both bindings give the instance.
             c.Bind<IA>().To<AB>().AsSingle();
             c.BindInterfacesTo<AB>().FromInstance(std::make_shared<AB>()).AsSingle();
         },
         [](Container& c) -> std::pair<const void*, const void*> {
             // IA has two bindings here, so the list is asked for and its first entry taken; a
             // plain Resolve would log the ambiguity.
             return {Concrete(c.ResolveAll<IA>().at(0)), Concrete(c.Resolve<IB>())};
         },
         true},
    };
    for (const LifetimeCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new capture for each row, so an error from one case isn't counted in the next.
        test::LogCapture log;
        auto container = Container::Create();
        testCase.install(*container);
        auto [first, second] = testCase.resolveTwice(*container);
        // Two nulls would compare equal and pass a row that expects one shared object.
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first == second, testCase.same);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    }
}

TEST(ContainerLifetimeTest, SinglesArePerContainer)
{
    auto one = Container::Create("One");
    auto two = Container::Create("Two");
    for (auto* c : {one.get(), two.get()}) {
        c->Bind<Plain>().AsSingle();
    }
    // Both handles are alive during the comparison, so different addresses do mean different
    // objects.
    EXPECT_NE(one->Resolve<Plain>(), two->Resolve<Plain>());
}

// --- what a binding answers to -------------------------------------------------------------------

TEST(ContainerBindingTest, InterfacesBindingAnswersEveryInterfaceAndNothingElse)
{
    auto c = Container::Create();
    c->BindInterfacesTo<AB>().AsSingle();
    EXPECT_TRUE(c->HasBinding<IA>());
    EXPECT_TRUE(c->HasBinding<IB>());
    // BindInterfacesTo leaves out the concrete type itself; BindInterfacesAndSelfTo adds it.
    EXPECT_FALSE(c->HasBinding<AB>());
    // Each interface pointer is adjusted to its own base.
    EXPECT_EQ(c->Resolve<IA>()->A(), 1);
    EXPECT_EQ(c->Resolve<IB>()->B(), 2);
    test::LogCapture log;
    // For a type with no binding TryResolve gives null without a log line of any level.
    EXPECT_EQ(c->TryResolve<AB>(), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ContainerBindingTest, InterfacesAndSelfBindingGivesOneObjectForAll)
{
    auto c = Container::Create();
    c->BindInterfacesAndSelfTo<AB>().AsCached();
    auto self = c->Resolve<AB>();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(Concrete(c->Resolve<IA>()), self.get());
    EXPECT_EQ(Concrete(c->Resolve<IB>()), self.get());
}

TEST(ContainerBindingTest, InstanceBindingsGiveTheInstance)
{
    auto instance = std::make_shared<AB>();
    auto plain = std::make_shared<Plain>();
    // Differs from the default of 7, so a newly made Plain would be noticed.
    plain->value = 42;
    auto c = Container::Create();
    // No lifetime is named here, yet the container gives the instance itself and not a new object,
    // although the default is transient.
    c->BindInterfacesTo<AB>().FromInstance(instance);
    c->Bind<Plain>().FromInstance(plain);
    EXPECT_EQ(Concrete(c->Resolve<IA>()), instance.get());
    EXPECT_EQ(Concrete(c->Resolve<IB>()), instance.get());
    EXPECT_EQ(c->Resolve<Plain>()->value, 42);
    EXPECT_FALSE(c->HasBinding<AB>());
}

TEST(ContainerBindingTest, MethodBindingFollowsItsLifetime)
{
    int calls = 0;
    auto c = Container::Create();
    // The counter is captured by reference and declared before the container, so it outlives the
    // stored method.
    c->Bind<IA>().FromMethod([&calls](Container&) {
        ++calls;
        return std::make_shared<AB>();
    }).AsCached();
    // Two resolves in one expression; the method runs for the first and its cached result answers
    // the second.
    EXPECT_EQ(c->Resolve<IA>(), c->Resolve<IA>());
    EXPECT_EQ(calls, 1);
}

TEST(ContainerBindingTest, ResolveAllGivesEveryBindingInOrder)
{
    struct First : ILeaf {};
    struct Second : ILeaf {};
    auto c = Container::Create();
    c->Bind<ILeaf>().To<First>().AsSingle();
    c->Bind<ILeaf>().To<Second>().AsSingle();
    auto all = c->ResolveAll<ILeaf>();
    // Has to stop the test when it fails, because the next lines index into the list.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(dynamic_cast<First*>(all[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<Second*>(all[1].get()), nullptr);
    // Resolve with two bindings is an installer mistake: said once, and the first is given.
    test::LogCapture log;
    EXPECT_EQ(c->Resolve<ILeaf>(), all[0]);
    EXPECT_TRUE(log.Contains("2 bindings"));
}

// --- eager creation --------------------------------------------------------------------------------

std::vector<std::string>& Created()
{
    // One list for the whole program, made on first use. It outlives a test, so a test that reads
    // it must clear it first.
    static std::vector<std::string> created;
    return created;
}

// Every N is a type of its own, so each can have its own binding and leaves its own name in the
// list.
template <int N>
struct Eager {
    Eager() { Created().push_back("Eager" + std::to_string(N)); }
};

/// Eager, and needs a lazy binding that comes after it: that one is made on demand in between.
struct EagerWithDependency {
    using Inject = engine::Inject<Eager<9>>;
    // Its parameter has to exist before this body runs, so Eager9 is recorded ahead of it.
    explicit EagerWithDependency(std::shared_ptr<Eager<9>>) { Created().push_back("EagerWithDependency"); }
};

TEST(ContainerEagerTest, BuildCreatesEagerObjectsInBindingOrderOnce)
{
    Created().clear();
    auto c = Container::Create();
    c->Bind<Eager<2>>().AsSingle().NonLazy();
    c->Bind<Eager<3>>().AsSingle();
    c->Bind<EagerWithDependency>().AsCached().NonLazy();
    // Eager and transient together: Build makes one object, and the second Build below doesn't
    // make another.
    c->Bind<Eager<1>>().AsTransient().NonLazy();
    c->Bind<Eager<9>>().AsSingle();
    EXPECT_TRUE(Created().empty()) << "nothing is made before Build";
    c->Build();
    // Eager2 comes first, and Eager3 is lazy and never asked for. EagerWithDependency then pulls
    // in the lazy Eager9 before its own entry, and Eager1 comes last: four entries.
    EXPECT_EQ(Created(), (std::vector<std::string>{"Eager2", "Eager9", "EagerWithDependency", "Eager1"}));
    c->Resolve<Eager<2>>();
    c->Build();
    EXPECT_EQ(Created().size(), 4u) << "eager singles are not made again";
    // A binding added after a Build is picked up by the next one.
    c->Bind<Eager<4>>().AsSingle().NonLazy();
    c->Build();
    EXPECT_EQ(Created().back(), "Eager4");
}

// --- constructor and field injection ---------------------------------------------------------------

TEST(ContainerInjectionTest, ConstructorInjectionBuildsAThreeLevelGraph)
{
    auto c = Container::Create();
    c->Bind<ILeaf>().To<Leaf>().AsSingle();
    c->Bind<IMid>().To<Mid>().AsCached();
    c->Bind<Top>().AsTransient();
    auto top = c->Resolve<Top>();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->mid, nullptr);
    EXPECT_EQ(top->mid->GetLeaf(), top->leaf) << "the single leaf is shared through the graph";
    auto other = c->Resolve<Top>();
    // The first top is still held, so its address can't have been reused. The mid is cached and
    // therefore the same in both.
    EXPECT_NE(other, top);
    EXPECT_EQ(other->mid, top->mid);
}

/// Constructor parameter and an injected field, as an input behaviour made on demand has.
struct Behaviour {
    using Inject = engine::Inject<IA, Container>;
    Behaviour(std::shared_ptr<IA> a, std::shared_ptr<Container> container)
        : a(std::move(a)), container(std::move(container))
    {
    }
    // Runs on the finished object, so it can fill fields that the constructor doesn't take.
    void OnInject(Container& c) { b = c.Resolve<IB>(); }
    std::shared_ptr<IA> a;
    std::shared_ptr<Container> container;
    std::shared_ptr<IB> b;
};

TEST(ContainerInjectionTest, InstantiateInjectsConstructorAndFields)
{
    auto c = Container::Create();
    c->BindInterfacesTo<AB>().AsSingle();
    auto first = c->Instantiate<Behaviour>();
    auto second = c->Instantiate<Behaviour>();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second) << "instantiated objects are not bound, each call makes one";
    // One came through the constructor and the other through OnInject, and both lead to the same
    // single.
    EXPECT_EQ(Concrete(first->a), Concrete(first->b));
    // A container can be injected without being bound: asking for Container gives the one that is
    // resolving.
    EXPECT_EQ(first->container.get(), c.get());
}

// --- errors ----------------------------------------------------------------------------------------

struct ICycA {
    virtual ~ICycA() = default;
};
struct ICycB {
    virtual ~ICycB() = default;
};
// Needs ICycB while CycB needs ICycA, so neither can be built first. Since each names just an
// interface, the loop appears only when the bindings connect them.
struct CycA : ICycA {
    using Inject = engine::Inject<ICycB>;
    explicit CycA(std::shared_ptr<ICycB>) {}
};
struct CycB : ICycB {
    using Inject = engine::Inject<ICycA>;
    explicit CycB(std::shared_ptr<ICycA>) {}
};
// The shortest possible loop: the type is its own parameter.
struct SelfLoop {
    using Inject = engine::Inject<SelfLoop>;
    explicit SelfLoop(std::shared_ptr<SelfLoop>) {}
};
struct IUnbound {
    virtual ~IUnbound() = default;
};
struct NeedsUnbound {
    using Inject = engine::Inject<IUnbound>;
    explicit NeedsUnbound(std::shared_ptr<IUnbound>) {}
};

struct ErrorCase {
    const char* name;
    std::function<void(Container&)> install;
    std::function<bool(Container&)> resolvesToNull;
    // The exact number of errors, so a failure that is reported again at each level on the way out
    // is caught as well.
    std::size_t errorLines;
    // Each text is looked for on its own; the texts needn't stand next to each other in the log.
    std::vector<std::string> mentions;
};

TEST(ContainerErrorTest, BadBindingsLogAndResolveToNull)
{
    const std::vector<ErrorCase> cases = {
        {"unbound type", [](Container&) {}, [](Container& c) { return c.Resolve<IUnbound>() == nullptr; }, 1,
         {"no binding for", "IUnbound"}},
        {"unbound constructor parameter", [](Container& c) { c.Bind<NeedsUnbound>().AsSingle(); },
         [](Container& c) { return c.Resolve<NeedsUnbound>() == nullptr; }, 1, {"IUnbound", "needed by (anonymous namespace)::NeedsUnbound"}},
        {"unbound parameter under TryResolve", [](Container& c) { c.Bind<NeedsUnbound>(); },
         [](Container& c) { return c.TryResolve<NeedsUnbound>() == nullptr; }, 1, {"IUnbound"}},
        {"interface without a concrete type", [](Container& c) { c.Bind<IA>().AsSingle(); },
         [](Container& c) { return c.Resolve<IA>() == nullptr; }, 1, {"IA", "To<Impl>()"}},
        {"null instance", [](Container& c) { c.Bind<Plain>().FromInstance(std::shared_ptr<Plain>()); },
         [](Container& c) { return c.Resolve<Plain>() == nullptr; }, 2, {"null instance"}},
        {"method giving null",
         [](Container& c) { c.Bind<Plain>().FromMethod([](Container&) { return std::shared_ptr<Plain>(); }); },
         [](Container& c) { return c.Resolve<Plain>() == nullptr; }, 1, {"Plain", "returned null"}},
        {"two-type cycle",
         [](Container& c) {
             // The expected message names the concrete types in the order they were entered and
             // ends on the one that closes the loop: CycA, CycB, CycA.
             c.Bind<ICycA>().To<CycA>().AsSingle();
             c.Bind<ICycB>().To<CycB>().AsSingle();
         },
         [](Container& c) { return c.Resolve<ICycA>() == nullptr; }, 1,
         {"circular", "CycA -> (anonymous namespace)::CycB -> (anonymous namespace)::CycA"}},
        {"transient self cycle", [](Container& c) { c.Bind<SelfLoop>(); },
         [](Container& c) { return c.Resolve<SelfLoop>() == nullptr; }, 1, {"circular", "SelfLoop"}},
        {"disposed container",
         [](Container& c) {
             // Plain is bound before the container is disposed, so the null comes from the
             // disposal and not from a missing binding.
             c.Bind<Plain>().AsSingle();
             c.Dispose();
         },
         [](Container& c) { return c.Resolve<Plain>() == nullptr; }, 1, {"disposed", "Plain"}},
    };
    for (const ErrorCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Starts before the install step, so errors logged while binding count too.
        test::LogCapture log;
        auto container = Container::Create();
        testCase.install(*container);
        EXPECT_TRUE(testCase.resolvesToNull(*container));
        EXPECT_EQ(log.Count(engine::LogLevel::Error), testCase.errorLines);
        for (const std::string& text : testCase.mentions) {
            EXPECT_TRUE(log.Contains(text)) << "no log line mentions \"" << text << "\"";
        }
    }
}

TEST(ContainerErrorTest, ACycleLeavesTheContainerUsable)
{
    test::LogCapture log;
    auto c = Container::Create();
    c->Bind<ICycA>().To<CycA>().AsSingle();
    c->Bind<ICycB>().To<CycB>().AsSingle();
    c->Bind<Plain>().AsSingle();
    EXPECT_EQ(c->Resolve<ICycB>(), nullptr);
    // The second attempt goes through the whole loop again and logs again, which makes the two
    // errors expected below.
    EXPECT_EQ(c->Resolve<ICycB>(), nullptr) << "a failed single is not stored";
    // Shows that the failed attempts left nothing marked as under construction that would block
    // other types.
    EXPECT_NE(c->Resolve<Plain>(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

/// Instantiates itself from its field injection: a loop that no binding sees.
struct Runaway {
    // Each object asks for the next before its own injection has ended, so all of them stay under
    // construction. The container's limit makes the innermost call fail, and the calls then return
    // one after another.
    void OnInject(Container& c) { next = c.Instantiate<Runaway>(); }
    std::shared_ptr<Runaway> next;
};

TEST(ContainerErrorTest, RunawayCreationStopsWithAnErrorInsteadOfOverflowingTheStack)
{
    test::LogCapture log;
    auto c = Container::Create();
    auto first = c->Instantiate<Runaway>();
    // The outermost object is still delivered; the chain behind it just ends where the limit was
    // reached.
    ASSERT_NE(first, nullptr);
    // One error for the whole chain, not one for each object that was waiting.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("under construction at once"));
}

// --- ownership -------------------------------------------------------------------------------------

/// Holds the container that made it: the handle must still release it.
struct HoldsContainer {
    using Inject = engine::Inject<Container>;
    explicit HoldsContainer(std::shared_ptr<Container> container) : container(std::move(container)) {}
    std::shared_ptr<Container> container;
};

TEST(ContainerOwnershipTest, DroppingTheLastHandleReleasesObjectsThatHoldTheContainer)
{
    // Declared outside the block, so they can still be asked after the handle is gone.
    std::weak_ptr<HoldsContainer> held;
    std::weak_ptr<Container> inner;
    {
        auto c = Container::Create();
        // The container keeps the single and the single keeps the container, a loop that counting
        // references alone would never free.
        c->Bind<HoldsContainer>().AsSingle().NonLazy();
        c->Build();
        // The resolved handle is a temporary, so after this line the test holds the object weakly.
        held = c->Resolve<HoldsContainer>();
        inner = c->Resolve<Container>();
        ASSERT_FALSE(held.expired());
    }
    // Leaving the block dropped the last outside handle, and that must break the loop and release
    // both sides.
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(inner.expired());
}

} // namespace
