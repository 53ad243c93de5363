#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/di/Inject.h"
#include "engine/di/Interfaces.h"
#include "engine/di/TypeKey.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"

namespace engine {

/// The dependency-injection container: bindings from a requested type (a contract) to a way of
/// making it, lifetimes, constructor injection by type, field injection of components, and a
/// parent chain (a scene container asks the project container for what it does not bind itself).
///
/// Installers bind:
///     c.Bind<GlobalValueDomain>().AsSingle();
///     c.BindInterfacesTo<GameScenarioDomain>().AsSingle();          // Interfaces = engine::Interfaces<IGameScenario>
///     c.BindInterfacesAndSelfTo<TapDomain>().AsCached();
///     c.Bind<ISceneFade>().To<SceneFadeDomain>().AsSingle();
///     c.BindInterfacesTo<UniquePlayerPrefs>().FromInstance(prefs).AsSingle();
///     c.BindInterfacesTo<CustomSceneManageDomain>().AsSingle().NonLazy();
///     c.Build();                                                    // eager objects, in binding order
///
/// Lifetimes: transient (the default: a new object on every resolve), cached (one per binding) and
/// single (one per container for the concrete type, shared by every single binding of that type
/// in the container). An instance binding always gives its instance.
///
/// Errors: a missing binding, a binding without a way to make its object, a circular constructor
/// dependency or a resolve on a disposed container logs one error naming the types and gives null.
/// Nothing asserts or throws.
///
/// Ownership: Create() and CreateChild() return the container's owning handle. When the last copy
/// of it goes (a scene's container goes with the scene), the container is disposed: every object
/// it made or holds is released, even while objects it made still refer to the container (a
/// domain constructed with the container itself). Those references then see a disposed container.
/// Main thread only.
class Container : public std::enable_shared_from_this<Container> {
    struct Key {
        explicit Key() = default;
    };
    struct Provider;

public:
    /// Fills a container with bindings (a composition root).
    using Installer = std::function<void(Container&)>;

    template <class... Contracts>
    class Binder;

    /// Use Create() or CreateChild(); the key keeps the constructor to them.
    Container(Key, std::string name, std::shared_ptr<Container> parent);
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // --- creation -------------------------------------------------------------------------------
    /// A root container (the project container). Returns its owning handle.
    static std::shared_ptr<Container> Create(std::string name = "Project");
    /// A container that resolves from this one what it does not bind itself. The child keeps this
    /// container alive (and undisposed) as long as the child lives. Returns the child's owning handle.
    std::shared_ptr<Container> CreateChild(std::string name);

    /// The project container of a run: creates it, makes it the manager's project container, runs
    /// `install` and builds it.
    static std::shared_ptr<Container> CreateProject(SceneManager& manager, const Installer& install);
    /// For a scene builder: gives `scene` a fresh container (a child of the manager's project
    /// container, if there is one), runs `install` on it and builds it. Call it in the builder
    /// before or after creating the scene's objects: the scene's components are injected from this
    /// container when the build's creation batch ends, before any of their creation hooks.
    static std::shared_ptr<Container> CreateForScene(Scene& scene, const Installer& install);

    const std::string& Name() const { return _name; }
    /// The parent container, or null for a root (and after Dispose).
    Container* Parent() const { return _parent.get(); }

    // --- bindings -------------------------------------------------------------------------------
    /// Binds one or more contract types to one provider. With a single concrete type and no
    /// further call, the type itself is made (transient). Chain To<Impl>(), FromInstance(),
    /// FromMethod(), a lifetime and NonLazy().
    template <class... Contracts>
    Binder<Contracts...> Bind();

    /// Binds Impl under every type of `Impl::Interfaces` (and nothing else), made as Impl.
    template <class Impl>
    auto BindInterfacesTo();

    /// Binds Impl under every type of `Impl::Interfaces` and under Impl itself, one provider.
    template <class Impl>
    auto BindInterfacesAndSelfTo();

    /// Creates the eager (NonLazy) objects not created yet, in binding order. Resolving works
    /// before and after; bindings may be added after, and a later Build creates their eager objects.
    void Build();
    bool IsBuilt() const { return _built; }

    /// Releases every object this container made or holds, its bindings and its parent. Later
    /// resolves log an error and give null. Runs by itself when the last owning handle goes.
    void Dispose();
    bool IsDisposed() const { return _disposed; }

    // --- resolution -----------------------------------------------------------------------------
    /// The object bound to T here or, failing that, in the nearest parent that binds T. Unbound:
    /// logs an error naming T (and what was being created) and returns null. Resolving
    /// `engine::Container` gives this container; that pointer keeps the container's memory, not
    /// its objects (they go with its owning handle, see the class comment).
    template <class T>
    std::shared_ptr<T> Resolve()
    {
        if constexpr (std::is_same_v<T, Container>) {
            return weak_from_this().lock();
        } else {
            return std::static_pointer_cast<T>(ResolveKey(TypeKeyOf<T>(), TypeName<T>(), true));
        }
    }

    /// As Resolve, but an unbound T gives null without a log line. (A bound T whose creation fails
    /// is still logged.)
    template <class T>
    std::shared_ptr<T> TryResolve()
    {
        if constexpr (std::is_same_v<T, Container>) {
            return weak_from_this().lock();
        } else {
            return std::static_pointer_cast<T>(ResolveKey(TypeKeyOf<T>(), TypeName<T>(), false));
        }
    }

    /// Every object bound to T: this container's bindings in binding order, then the parent's.
    template <class T>
    std::vector<std::shared_ptr<T>> ResolveAll()
    {
        std::vector<std::shared_ptr<T>> all;
        for (std::shared_ptr<void>& made : ResolveAllKey(TypeKeyOf<T>())) {
            all.push_back(std::static_pointer_cast<T>(std::move(made)));
        }
        return all;
    }

    /// True if T is bound here or in a parent.
    template <class T>
    bool HasBinding() const
    {
        return std::is_same_v<T, Container> || FindOwnerOf(TypeKeyOf<T>()) != nullptr;
    }
    /// True if T is bound in this container itself.
    template <class T>
    bool HasLocalBinding() const
    {
        return std::is_same_v<T, Container> || HasLocalKey(TypeKeyOf<T>());
    }

    // --- creating objects through the container -------------------------------------------------
    /// A new T (not bound) with its constructor parameters resolved from this container, and
    /// field-injected through `T::OnInject(Container&)` if it has one. Null (logged) if a
    /// parameter cannot be resolved.
    template <class T>
    std::shared_ptr<T> Instantiate()
    {
        CreationFrame frame(nullptr, TypeName<T>());
        if (!frame.Ok()) {
            return nullptr;
        }
        return Construct<T>(*this);
    }

    /// Field injection of a component: calls `component.OnInject(*this)`.
    void Inject(Component& component);

    /// An injector for a creation batch that injects from this container.
    SceneManager::Injector MakeInjector();

    /// Adds a component to `object`, injected from this container before its creation hooks run.
    template <class T, class... Args>
    T& AddComponent(GameObject& object, Args&&... args)
    {
        CreationBatch batch(object.GetScene().Manager(), MakeInjector());
        return object.template AddComponent<T>(std::forward<Args>(args)...);
    }

    /// Runs `build(scene)` in a creation batch that injects from this container: every component
    /// created by it is injected, then their creation hooks run, then its result is returned.
    template <class Fn>
    decltype(auto) Instantiate(Scene& scene, Fn&& build)
    {
        CreationBatch batch(scene.Manager(), MakeInjector());
        return std::forward<Fn>(build)(scene);
    }

private:
    enum class Lifetime { Transient, Cached, Single };
    using Factory = std::function<std::shared_ptr<void>(Container&)>;
    /// Turns a pointer to the concrete object into a pointer to one contract (base) of it.
    using Caster = std::shared_ptr<void> (*)(const std::shared_ptr<void>&);

    struct Contract {
        TypeKey key;
        const std::string* name;
        Caster cast;
    };

    /// One binding statement.
    struct Provider {
        std::vector<Contract> contracts;
        TypeKey concreteKey = nullptr;
        const std::string* concreteName = nullptr;
        Factory create;
        std::shared_ptr<void> instance;
        bool fromInstance = false;
        Lifetime lifetime = Lifetime::Transient;
        bool nonLazy = false;
        bool eagerDone = false;
        std::shared_ptr<void> cached;
    };

    /// The owner of a container's contents; disposes the container when its last handle goes.
    struct Owner;

    /// One object under construction; guards against cycles and runaway depth for its scope.
    class CreationFrame {
    public:
        CreationFrame(const Provider* provider, const std::string& name);
        ~CreationFrame();
        CreationFrame(const CreationFrame&) = delete;
        CreationFrame& operator=(const CreationFrame&) = delete;
        bool Ok() const { return _ok; }

    private:
        bool _ok;
    };

    // Type traits over the declarations types make.
    template <class T>
    struct IsInjectList : std::false_type {};
    template <class... Ds>
    struct IsInjectList<engine::Inject<Ds...>> : std::true_type {};

    template <class T, class List>
    struct ConstructibleFrom : std::false_type {};
    template <class T, class... Ds>
    struct ConstructibleFrom<T, engine::Inject<Ds...>> : std::is_constructible<T, std::shared_ptr<Ds>...> {};

    /// True if the container can make a T by itself.
    template <class T>
    static constexpr bool IsCreatable()
    {
        if constexpr (!std::is_class_v<T> || std::is_abstract_v<T>) {
            return false;
        } else if constexpr (requires { typename T::Inject; }) {
            return ConstructibleFrom<T, typename T::Inject>::value;
        } else {
            return std::is_default_constructible_v<T>;
        }
    }

    template <class Contract, class Concrete>
    static std::shared_ptr<void> CastTo(const std::shared_ptr<void>& concrete)
    {
        std::shared_ptr<Contract> contract = std::static_pointer_cast<Concrete>(concrete);
        return contract;
    }

    /// Makes an Impl: constructor parameters resolved from `c`, then field injection.
    template <class Impl>
    static std::shared_ptr<Impl> Construct(Container& c)
    {
        static_assert(!std::is_base_of_v<Component, Impl>,
                      "components belong to scene objects: create them with Container::AddComponent or Instantiate(scene, ...)");
        std::shared_ptr<Impl> made;
        if constexpr (requires { typename Impl::Inject; }) {
            static_assert(IsInjectList<typename Impl::Inject>::value,
                          "T::Inject must be engine::Inject<Dependencies...>");
            static_assert(ConstructibleFrom<Impl, typename Impl::Inject>::value,
                          "T::Inject must list the constructor's parameters in order: "
                          "using Inject = engine::Inject<IA, IB>; T(std::shared_ptr<IA>, std::shared_ptr<IB>)");
            made = c.ConstructWith<Impl>(static_cast<typename Impl::Inject*>(nullptr));
        } else {
            static_assert(std::is_default_constructible_v<Impl>,
                          "a type made by the container needs a default constructor or "
                          "using Inject = engine::Inject<...> naming its constructor's parameters");
            made = std::make_shared<Impl>();
        }
        if constexpr (requires(Impl& object, Container& container) { object.OnInject(container); }) {
            if (made) {
                made->OnInject(c);
            }
        }
        return made;
    }

    template <class Impl, class... Deps>
    std::shared_ptr<Impl> ConstructWith(engine::Inject<Deps...>*)
    {
        // Braced initialisation resolves the parameters left to right.
        std::tuple<std::shared_ptr<Deps>...> deps{Resolve<Deps>()...};
        const bool complete = std::apply([](const auto&... d) { return (true && ... && (d != nullptr)); }, deps);
        if (!complete) {
            // The missing parameter was logged where it failed.
            return nullptr;
        }
        return std::apply([](auto&&... d) { return std::make_shared<Impl>(std::move(d)...); }, std::move(deps));
    }

    static std::shared_ptr<Container> MakeOwned(std::string name, std::shared_ptr<Container> parent);

    Provider& NewProvider(std::vector<Contract> contracts);
    Provider* ProviderAt(std::size_t index);
    std::shared_ptr<void> ResolveKey(TypeKey key, const std::string& name, bool required);
    std::vector<std::shared_ptr<void>> ResolveAllKey(TypeKey key);
    const Container* FindOwnerOf(TypeKey key) const;
    bool HasLocalKey(TypeKey key) const;
    /// The concrete object of a provider, by its lifetime.
    std::shared_ptr<void> Provide(Provider& provider);
    std::shared_ptr<void> ProvideAs(Provider& provider, TypeKey contract);
    std::shared_ptr<void> Create(Provider& provider);
    void RegisterSingleInstance(Provider& provider);
    static std::string ContractNames(const Provider& provider);

    std::string _name;
    std::shared_ptr<Container> _parent;
    std::weak_ptr<Owner> _owner;
    std::vector<std::unique_ptr<Provider>> _providers;
    std::unordered_map<TypeKey, std::vector<Provider*>> _byContract;
    std::unordered_map<TypeKey, std::shared_ptr<void>> _singles;
    /// Eager objects of transient bindings, kept for the container's life.
    std::vector<std::shared_ptr<void>> _eager;
    bool _built = false;
    bool _building = false;
    bool _disposed = false;
};

/// The fluent part of a binding statement. Each call returns the binder again; it refers to its
/// binding by position, so a binder outliving a disposed container does nothing.
template <class... Contracts>
class Container::Binder {
public:
    Binder(Container& container, std::size_t index) : _container(&container), _index(index) {}

    /// Makes the object as Impl, which derives from every contract, with constructor injection.
    template <class Impl>
    Binder To()
    {
        static_assert((std::is_base_of_v<Contracts, Impl> && ...), "To<Impl>(): Impl must derive from every bound type");
        static_assert(IsCreatable<Impl>(),
                      "To<Impl>(): Impl must be concrete, with a default constructor or "
                      "using Inject = engine::Inject<...> naming its constructor's parameters");
        if (Provider* p = _container->ProviderAt(_index)) {
            p->concreteKey = TypeKeyOf<Impl>();
            p->concreteName = &TypeName<Impl>();
            p->create = [](Container& c) -> std::shared_ptr<void> { return Construct<Impl>(c); };
            p->fromInstance = false;
            p->instance.reset();
            p->contracts = {Contract{TypeKeyOf<Contracts>(), &TypeName<Contracts>(), &CastTo<Contracts, Impl>}...};
        }
        return *this;
    }

    /// Gives this existing object for every contract. With AsSingle it is also the container's
    /// single of its type.
    template <class T>
    Binder FromInstance(std::shared_ptr<T> instance)
    {
        static_assert((std::is_base_of_v<Contracts, T> && ...), "FromInstance(): the instance must derive from every bound type");
        Provider* p = _container->ProviderAt(_index);
        if (!p) {
            return *this;
        }
        if (!instance) {
            Log::Error("Container \"" + _container->Name() + "\": FromInstance for " + ContractNames(*p) +
                       " was given a null instance; resolving it will give null");
        }
        p->concreteKey = TypeKeyOf<T>();
        p->concreteName = &TypeName<T>();
        p->create = nullptr;
        p->fromInstance = true;
        p->instance = std::move(instance);
        p->contracts = {Contract{TypeKeyOf<Contracts>(), &TypeName<Contracts>(), &CastTo<Contracts, T>}...};
        if (p->lifetime == Lifetime::Single) {
            _container->RegisterSingleInstance(*p);
        }
        return *this;
    }

    /// Makes the object with `method(container)`, which returns a std::shared_ptr to a type that
    /// derives from every contract. The lifetime decides how often it is called.
    template <class Method>
    Binder FromMethod(Method method)
    {
        using Made = std::invoke_result_t<Method&, Container&>;
        using T = typename Made::element_type;
        static_assert((std::is_base_of_v<Contracts, T> && ...), "FromMethod(): the result must derive from every bound type");
        if (Provider* p = _container->ProviderAt(_index)) {
            p->concreteKey = TypeKeyOf<T>();
            p->concreteName = &TypeName<T>();
            p->create = [method = std::move(method)](Container& c) -> std::shared_ptr<void> {
                std::shared_ptr<T> made = method(c);
                if (!made) {
                    Log::Error("Container \"" + c.Name() + "\": the method bound for " + TypeName<T>() + " returned null");
                }
                return made;
            };
            p->fromInstance = false;
            p->instance.reset();
            p->contracts = {Contract{TypeKeyOf<Contracts>(), &TypeName<Contracts>(), &CastTo<Contracts, T>}...};
        }
        return *this;
    }

    /// One object per container for the concrete type, shared by all its single bindings.
    Binder AsSingle() { return SetLifetime(Lifetime::Single); }
    /// One object for this binding.
    Binder AsCached() { return SetLifetime(Lifetime::Cached); }
    /// A new object on every resolve (the default).
    Binder AsTransient() { return SetLifetime(Lifetime::Transient); }

    /// Created when the container is built, in binding order.
    Binder NonLazy()
    {
        if (Provider* p = _container->ProviderAt(_index)) {
            p->nonLazy = true;
        }
        return *this;
    }

private:
    Binder SetLifetime(Lifetime lifetime)
    {
        if (Provider* p = _container->ProviderAt(_index)) {
            p->lifetime = lifetime;
            if (lifetime == Lifetime::Single && p->fromInstance) {
                _container->RegisterSingleInstance(*p);
            }
        }
        return *this;
    }

    Container* _container;
    std::size_t _index;
};

template <class... Contracts>
Container::Binder<Contracts...> Container::Bind()
{
    static_assert(sizeof...(Contracts) > 0, "Bind<T...>() needs at least one type");
    Provider& p = NewProvider({Contract{TypeKeyOf<Contracts>(), &TypeName<Contracts>(), nullptr}...});
    const std::size_t index = _providers.size() - 1;
    if constexpr (sizeof...(Contracts) == 1 && (IsCreatable<Contracts>() && ...)) {
        // Bound to itself until told otherwise.
        using Self = std::tuple_element_t<0, std::tuple<Contracts...>>;
        p.concreteKey = TypeKeyOf<Self>();
        p.concreteName = &TypeName<Self>();
        p.create = [](Container& c) -> std::shared_ptr<void> { return Construct<Self>(c); };
        p.contracts[0].cast = &CastTo<Self, Self>;
    }
    return Binder<Contracts...>(*this, index);
}

namespace detail {
template <class Impl, class List, class... Extra>
struct InterfaceBinding;
template <class Impl, class... Bases, class... Extra>
struct InterfaceBinding<Impl, Interfaces<Bases...>, Extra...> {
    static auto Bind(Container& container)
    {
        static_assert(sizeof...(Bases) + sizeof...(Extra) > 0, "Impl::Interfaces names no interface");
        return container.Bind<Bases..., Extra...>().template To<Impl>();
    }
};
} // namespace detail

template <class Impl>
auto Container::BindInterfacesTo()
{
    static_assert(requires { typename Impl::Interfaces; },
                  "BindInterfacesTo<Impl>(): Impl must declare using Interfaces = engine::Interfaces<IA, IB>;");
    return detail::InterfaceBinding<Impl, typename Impl::Interfaces>::Bind(*this);
}

template <class Impl>
auto Container::BindInterfacesAndSelfTo()
{
    static_assert(requires { typename Impl::Interfaces; },
                  "BindInterfacesAndSelfTo<Impl>(): Impl must declare using Interfaces = engine::Interfaces<IA, IB>;");
    return detail::InterfaceBinding<Impl, typename Impl::Interfaces, Impl>::Bind(*this);
}

} // namespace engine
