/*
 * Objects are made and handed out by type key from bindings kept in a tree of containers. A lookup
 * finds the nearest container with a binding for the key, and that container provides the object
 * according to its lifetime, with a process-wide stack catching cycles on the way. The handles
 * given out share the count of a separate owner, so the last handle disposes the container even
 * while objects it made still refer to it. Creating an object can run code that binds, resolves or
 * disposes, so state is checked again after each creation.
 */
#include "engine/di/Container.h"

#include <algorithm>

namespace engine {
namespace {

/// Longest chain of objects under construction at once before the container gives up: a cycle
/// that runs outside bindings (a type instantiating itself from OnInject) ends here, not in a
/// stack overflow.
constexpr std::size_t kMaxCreationDepth = 128;

// Both pointers are borrowed. The provider is compared by address and not read through, while the
// name is read for messages and must outlive its record.
struct CreationRecord {
    const void* provider;
    const std::string* name;
};

/// The objects being constructed right now, outermost first, across every container (a child's
/// creation may continue in its parent).
std::vector<CreationRecord>& CreationStack()
{
    // Shared by the whole process without a lock, so objects have to be created on one thread at a
    // time.
    static std::vector<CreationRecord> stack;
    return stack;
}

// Joins the names from index from onwards. With Game, Hud, Score on the stack, from 1 and last
// Hud, the result is "Hud -> Score -> Hud"; a null last ends the chain at the innermost object.
std::string Chain(std::size_t from, const std::string* last)
{
    const auto& stack = CreationStack();
    std::string chain;
    for (std::size_t i = from; i < stack.size(); ++i) {
        chain += *stack[i].name;
        chain += " -> ";
    }
    if (last) {
        chain += *last;
    } else if (chain.size() >= 4) {
        // Cuts the trailing arrow, which is 4 characters long; an empty stack leaves the text
        // empty.
        chain.resize(chain.size() - 4);
    }
    return chain;
}

} // namespace

// --- ownership ---------------------------------------------------------------------------------

struct Container::Owner {
    std::shared_ptr<Container> container;
    // Disposes while the container is still held by the member, which is released after this body.
    ~Owner()
    {
        if (container) {
            container->Dispose();
        }
    }
};

Container::Container(Key, std::string name, std::shared_ptr<Container> parent)
    : _name(std::move(name)), _parent(std::move(parent))
{
}

Container::~Container()
{
    // The owner disposes first; this covers a container that never had one.
    if (!_disposed) {
        Dispose();
    }
}

std::shared_ptr<Container> Container::MakeOwned(std::string name, std::shared_ptr<Container> parent)
{
    auto inner = std::make_shared<Container>(Key{}, std::move(name), std::move(parent));
    auto owner = std::make_shared<Owner>();
    owner->container = inner;
    // The container's link back is weak (CreateChild locks it). A strong one would close a cycle
    // with owner->container, and neither would ever be released.
    inner->_owner = owner;
    // The handle shares the owner's count: when the last copy goes, the owner disposes the
    // container, whatever objects it made still hold of it.
    return std::shared_ptr<Container>(owner, inner.get());
}

std::shared_ptr<Container> Container::Create(std::string name) { return MakeOwned(std::move(name), nullptr); }

std::shared_ptr<Container> Container::CreateChild(std::string name)
{
    if (_disposed) {
        Log::Error("Container \"" + _name + "\" is disposed; its child \"" + name + "\" resolves nothing from it");
        return MakeOwned(std::move(name), nullptr);
    }
    std::shared_ptr<Container> self;
    // The child holds its parent through the owner's count, so a parent is not disposed by its
    // last outside handle while a child still needs it. Without a live owner, a plain reference
    // keeps the memory but does not put off disposal.
    if (std::shared_ptr<Owner> owner = _owner.lock()) {
        self = std::shared_ptr<Container>(owner, this);
    } else {
        self = weak_from_this().lock();
    }
    return MakeOwned(std::move(name), std::move(self));
}

// The manager gets the container before install runs, so code called from there can already reach
// it. Build comes last, so that eager objects are made with all of the installer's bindings in
// place.
std::shared_ptr<Container> Container::CreateProject(SceneManager& manager, const Installer& install)
{
    std::shared_ptr<Container> project = Create("Project");
    manager.SetProjectContainer(project);
    if (install) {
        install(*project);
    }
    project->Build();
    return project;
}

std::shared_ptr<Container> Container::CreateForScene(Scene& scene, const Installer& install)
{
    const std::shared_ptr<Container>& project = scene.Manager().ProjectContainer();
    std::string name = "Scene " + scene.Name();
    // With a project container the scene's becomes its child and falls back on its bindings;
    // without one it stands alone.
    std::shared_ptr<Container> container = project ? project->CreateChild(std::move(name)) : Create(std::move(name));
    scene.SetContainer(container);
    if (install) {
        install(*container);
    }
    container->Build();
    return container;
}

void Container::Dispose()
{
    if (_disposed) {
        return;
    }
    // Set before anything is released, so a Dispose reached from a destructor returns at once and
    // a resolve is refused.
    _disposed = true;
    // Moved out first: destructors of released objects may call back (and get a clear refusal).
    auto eager = std::exchange(_eager, {});
    auto singles = std::exchange(_singles, {});
    auto providers = std::exchange(_providers, {});
    auto byContract = std::exchange(_byContract, {});
    auto parent = std::exchange(_parent, {});
    // Objects go before the things they may lean on: eager transients, then singles, then the
    // providers with their cached objects. The parent is last, because dropping it may dispose it
    // along with objects that those released here still used.
    eager.clear();
    singles.clear();
    providers.clear();
    parent.reset();
}

// --- bindings ----------------------------------------------------------------------------------

Container::Provider& Container::NewProvider(std::vector<Contract> contracts)
{
    // Allocated one by one so that addresses stay put when the vector grows: _byContract keeps raw
    // pointers, and Build holds a reference while new bindings may arrive.
    _providers.push_back(std::make_unique<Provider>());
    Provider& provider = *_providers.back();
    provider.contracts = std::move(contracts);
    // The provider is still stored, so the caller gets a valid reference to go on configuring, but
    // it is not indexed and no lookup finds it.
    if (_disposed) {
        Log::Error("Container \"" + _name + "\" is disposed; the binding of " + ContractNames(provider) +
                   " has no effect");
        return provider;
    }
    for (const Contract& contract : provider.contracts) {
        _byContract[contract.key].push_back(&provider);
    }
    return provider;
}

Container::Provider* Container::ProviderAt(std::size_t index)
{
    return index < _providers.size() ? _providers[index].get() : nullptr;
}

void Container::RegisterSingleInstance(Provider& provider)
{
    if (!provider.instance || _disposed) {
        return;
    }
    // Files the instance under its concrete type, where Provide looks for singles, so other single
    // bindings of that type give this same object. Registering the same object twice is harmless.
    std::shared_ptr<void>& slot = _singles[provider.concreteKey];
    if (!slot) {
        slot = provider.instance;
    } else if (slot != provider.instance) {
        Log::Error("Container \"" + _name + "\": two different objects are bound as the single " +
                   *provider.concreteName + "; its other single bindings keep the first");
    }
}

std::string Container::ContractNames(const Provider& provider)
{
    std::string names;
    for (const Contract& contract : provider.contracts) {
        if (!names.empty()) {
            names += ", ";
        }
        names += *contract.name;
    }
    return names;
}

void Container::Build()
{
    if (_disposed) {
        Log::Error("Container \"" + _name + "\" is disposed; Build does nothing");
        return;
    }
    // A Build called by an object being made can return here: the outer loop rereads the size and
    // reaches bindings added meanwhile.
    if (_building) {
        return;
    }
    _building = true;
    // Index loop: creating an eager object may add bindings.
    for (std::size_t i = 0; i < _providers.size() && !_disposed; ++i) {
        Provider& provider = *_providers[i];
        if (!provider.nonLazy || provider.eagerDone) {
            continue;
        }
        // Marked before creation, so neither a failure nor a later Build makes the object a second
        // time.
        provider.eagerDone = true;
        std::shared_ptr<void> made = Provide(provider);
        // The _disposed test must come before the provider is read, because Dispose frees the
        // providers. Transients alone are kept here; singles and cached objects are already held
        // elsewhere.
        if (made && !_disposed && !provider.fromInstance && provider.lifetime == Lifetime::Transient) {
            _eager.push_back(std::move(made));
        }
    }
    _building = false;
    _built = true;
}

// --- resolution --------------------------------------------------------------------------------

bool Container::HasLocalKey(TypeKey key) const
{
    auto it = _byContract.find(key);
    return it != _byContract.end() && !it->second.empty();
}

// Searches from this container outwards, so a child's binding hides its parents' bindings for the
// same key.
const Container* Container::FindOwnerOf(TypeKey key) const
{
    for (const Container* c = this; c; c = c->_parent.get()) {
        if (c->HasLocalKey(key)) {
            return c;
        }
    }
    return nullptr;
}

// An absent binding gives null, and is logged with the chain of objects that needed it if required
// is set. A disposed container is logged either way.
std::shared_ptr<void> Container::ResolveKey(TypeKey key, const std::string& name, bool required)
{
    if (_disposed) {
        Log::Error("Container \"" + _name + "\" is disposed (its scene is gone); " + name + " resolves to null");
        return nullptr;
    }
    Container* owner = const_cast<Container*>(FindOwnerOf(key));
    if (!owner) {
        if (required) {
            const auto& stack = CreationStack();
            std::string message = "Container \"" + _name + "\": no binding for " + name;
            message += _parent ? " here or in its parents" : "";
            if (!stack.empty()) {
                message += " (needed by " + Chain(0, nullptr) + ")";
            }
            Log::Error(message + "; it resolves to null");
        }
        return nullptr;
    }
    // Keeps the owner alive through a creation that might drop the last handle of it.
    std::shared_ptr<Container> keep = owner->weak_from_this().lock();
    // Adds no entry, since FindOwnerOf has just found a non-empty list under this key.
    std::vector<Provider*>& providers = owner->_byContract[key];
    if (providers.size() > 1) {
        Log::Error("Container \"" + owner->_name + "\" has " + std::to_string(providers.size()) + " bindings for " +
                   name + "; Resolve gives the first (ResolveAll gives every one)");
    }
    // Runs on the container that holds the binding, so the factory is handed that one and not the
    // child that asked.
    return owner->ProvideAs(*providers.front(), key);
}

// Collects from this container first and then from its parents; here a child's bindings do not
// hide theirs. Bindings that fail to make an object are left out, and two bindings of one single
// give the same object twice.
std::vector<std::shared_ptr<void>> Container::ResolveAllKey(TypeKey key)
{
    std::vector<std::shared_ptr<void>> all;
    if (_disposed) {
        Log::Error("Container \"" + _name + "\" is disposed (its scene is gone); ResolveAll gives nothing");
        return all;
    }
    for (Container* c = this; c && !c->_disposed; c = c->_parent.get()) {
        auto it = c->_byContract.find(key);
        if (it == c->_byContract.end()) {
            continue;
        }
        std::shared_ptr<Container> keep = c->weak_from_this().lock();
        // A copy: creating one object may bind more.
        std::vector<Provider*> providers = it->second;
        for (Provider* provider : providers) {
            // Creating the previous object may have disposed this container, which frees the
            // providers the copied pointers refer to.
            if (c->_disposed) {
                break;
            }
            if (std::shared_ptr<void> made = c->ProvideAs(*provider, key)) {
                all.push_back(std::move(made));
            }
        }
    }
    return all;
}

std::shared_ptr<void> Container::ProvideAs(Provider& provider, TypeKey contract)
{
    // Found first: the provider may be released (container disposed) while its object is made.
    Caster cast = nullptr;
    for (const Contract& c : provider.contracts) {
        if (c.key == contract) {
            cast = c.cast;
        }
    }
    if (!cast && provider.create == nullptr && !provider.fromInstance) {
        // Nothing to make it with; Create names the binding.
        return Create(provider);
    }
    if (!cast) {
        Log::Error("Container \"" + _name + "\": the binding of " + ContractNames(provider) +
                   " cannot give the requested type");
        return nullptr;
    }
    std::shared_ptr<void> made = Provide(provider);
    // Objects are stored as untyped pointers to the concrete type. The cast turns one into a
    // pointer to the requested type, whose address can differ under multiple inheritance.
    return made ? cast(made) : nullptr;
}

// Single shares one object among this container's bindings of the same concrete type, Cached keeps
// one per binding, and Transient makes a new one per call. A bound instance is returned whatever
// the lifetime.
std::shared_ptr<void> Container::Provide(Provider& provider)
{
    if (provider.fromInstance) {
        if (!provider.instance) {
            Log::Error("Container \"" + _name + "\": " + ContractNames(provider) + " is bound to a null instance");
        }
        return provider.instance;
    }
    switch (provider.lifetime) {
    case Lifetime::Single: {
        // Copied out because the provider may be gone once Create returns.
        const TypeKey concrete = provider.concreteKey;
        if (auto it = _singles.find(concrete); it != _singles.end() && it->second) {
            return it->second;
        }
        std::shared_ptr<void> made = Create(provider);
        // After disposal the object still goes to the caller, but nothing is stored in a container
        // that has already let go of its contents.
        if (!made || _disposed) {
            return made;
        }
        std::shared_ptr<void>& slot = _singles[concrete];
        // Making the object may have filled the slot through another binding of the same type. The
        // first one stays and is returned, so all callers share it.
        if (!slot) {
            slot = std::move(made);
        }
        return slot;
    }
    case Lifetime::Cached: {
        if (provider.cached) {
            return provider.cached;
        }
        std::shared_ptr<void> made = Create(provider);
        if (made && !_disposed) {
            provider.cached = made;
        }
        return made;
    }
    case Lifetime::Transient:
        break;
    }
    return Create(provider);
}

std::shared_ptr<void> Container::Create(Provider& provider)
{
    if (!provider.create) {
        Log::Error("Container \"" + _name + "\": " + ContractNames(provider) +
                   " is bound without a way to make it; add To<Impl>(), FromInstance() or FromMethod()");
        return nullptr;
    }
    // Stays on the stack until the factory returns. If A needs B and B needs A, the second frame
    // for A is refused and B receives null in place of endless recursion.
    CreationFrame frame(&provider, *provider.concreteName);
    if (!frame.Ok()) {
        return nullptr;
    }
    // A copy: the binding may be released (container disposed) while its object is being made.
    Factory create = provider.create;
    return create(*this);
}

Container::CreationFrame::CreationFrame(const Provider* provider, const std::string& name) : _ok(false)
{
    auto& stack = CreationStack();
    if (stack.size() >= kMaxCreationDepth) {
        Log::Error("Container: more than " + std::to_string(kMaxCreationDepth) + " objects under construction at once (" +
                   *stack.front().name + " -> ... -> " + name + "); " + name + " was not created");
        return;
    }
    // A null provider has no identity to compare, so such a frame is held back by the depth limit
    // alone.
    if (provider) {
        for (std::size_t i = 0; i < stack.size(); ++i) {
            if (stack[i].provider == provider) {
                Log::Error("Container: circular constructor dependency " + Chain(i, &name) + "; " + name +
                           " was not created");
                return;
            }
        }
    }
    stack.push_back({provider, &name});
    _ok = true;
}

Container::CreationFrame::~CreationFrame()
{
    // A refused frame pushed nothing; popping here would remove the record of an outer object
    // still being made.
    if (_ok) {
        CreationStack().pop_back();
    }
}

// --- components --------------------------------------------------------------------------------

void Container::Inject(Component& component) { component.OnInject(*this); }

SceneManager::Injector Container::MakeInjector()
{
    // This reference keeps the container's memory but does not share the owner's count, so a
    // stored injector does not put off disposal. Components injected after that get null from
    // their resolves.
    std::shared_ptr<Container> self = weak_from_this().lock();
    return [self](Component& component) {
        if (self) {
            self->Inject(component);
        }
    };
}

} // namespace engine
