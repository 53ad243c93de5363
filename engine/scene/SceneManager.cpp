/*
 * Keeps the loaded scenes and takes their components through creation, enabling, per-frame hooks
 * and destruction. An attached component is either woken at once or held by the open creation
 * batch, whose end injects and then wakes the held ones; waking queues it for its first frame,
 * after which the per-frame walks reach it. Destroy and the async loads only fill queues, which
 * RunEndOfFrame empties. Cached hook lists are rebuilt when _componentsVersion or _liveVersion
 * moves, so code that changes a component list or a component's live state must bump the matching
 * counter.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <cassert>

#include "engine/loop/Clock.h"
#include "engine/platform/EventsFile.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {
// Mirrors the last entry of g_stack, or is null when no manager is alive. Both are plain globals
// without a lock.
SceneManager* g_current = nullptr;
std::vector<SceneManager*> g_stack;
} // namespace

SceneManager::SceneManager(const Clock& clock) : _clock(clock), _routines(clock)
{
    // The surviving-objects scene takes index 0 and load order 0. PersistentScene, BuildScene,
    // SetActiveScene and UnloadEverything identify it by that position, so nothing may be inserted
    // before it or erase it.
    _scenes.push_back(std::make_unique<Scene>(*this, kPersistentSceneName, _nextLoadOrder++));
    g_stack.push_back(this);
    g_current = this;
}

SceneManager::~SceneManager()
{
    // Scenes go first, while this manager is still registered, so destroy hooks run with its
    // queues, scenes and routines intact.
    UnloadEverything();
    _routines.Clear();
    // Erasing by value lets managers die in an order other than last made, first gone. With A then
    // B alive, destroying A leaves B current, while destroying B makes A current again.
    std::erase(g_stack, this);
    g_current = g_stack.empty() ? nullptr : g_stack.back();
}

SceneManager* SceneManager::Current() { return g_current; }

// --- registration and loading ------------------------------------------------------------------

void SceneManager::Register(const std::string& name, SceneBuilder builder) { _builders[name] = std::move(builder); }

bool SceneManager::IsRegistered(const std::string& name) const { return _builders.contains(name); }

std::vector<std::string> SceneManager::RegisteredNames() const
{
    // The builders sit in a std::map, so the names come out sorted, not in registration order.
    std::vector<std::string> names;
    for (const auto& [name, builder] : _builders) {
        names.push_back(name);
    }
    return names;
}

AsyncOperationPtr SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode)
{
    auto operation = std::make_shared<AsyncOperation>();
    if (!IsRegistered(name)) {
        Log::Error("Scene \"" + name + "\" is not registered; nothing was loaded");
        operation->Complete("scene not registered: " + name);
        return operation;
    }
    // The queue and the caller share the operation, so it stays alive until the load has run even
    // if the caller drops it. The name was checked above and builders are not removed, so
    // BuildScene can look it up later without a test.
    _pendingLoads.push_back({LoadRequest::Kind::Load, name, mode, operation});
    return operation;
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(const std::string& name)
{
    auto operation = std::make_shared<AsyncOperation>();
    if (name == kPersistentSceneName) {
        operation->Complete("the surviving-objects scene cannot be unloaded");
        return operation;
    }
    // The mode has no meaning for an unload; Additive only fills the field. Whether the scene is
    // loaded is checked when the request runs, so a scene whose load was queued earlier in the
    // same frame can be unloaded by it.
    _pendingLoads.push_back({LoadRequest::Kind::Unload, name, LoadSceneMode::Additive, operation});
    return operation;
}

Scene* SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode)
{
    // The load may free components at once, while the hook walks of a frame hold raw pointers to
    // them and count on destroys being deferred.
    assert(!_clock.inFrame && "LoadSceneNow: only outside a frame; use LoadSceneAsync during one");
    if (!IsRegistered(name)) {
        Log::Error("Scene \"" + name + "\" is not registered; nothing was loaded");
        return nullptr;
    }
    Scene& scene = BuildScene(name, mode);
    // Carries out the destroys that creation hooks or SceneLoaded listeners asked for, since no
    // end of frame follows to do it before the caller sees the scene.
    RunPendingDestroys();
    return &scene;
}

Scene& SceneManager::CreateScene(const std::string& name)
{
    _scenes.push_back(std::make_unique<Scene>(*this, name, _nextLoadOrder++));
    ComponentsChanged();
    Scene& scene = *_scenes.back();
    // An additional scene leaves the active one alone; only when there is none does the new scene
    // take the role.
    if (!_activeScene) {
        SetActiveSceneInternal(&scene);
    }
    return scene;
}

Scene& SceneManager::BuildScene(const std::string& name, LoadSceneMode mode)
{
    if (mode == LoadSceneMode::Single) {
        // Destroy every loaded scene but the surviving objects, newest load last.
        _activeScene = nullptr;
        // Pointers are collected first because UnloadSceneNow erases from _scenes, which would
        // upset a loop over it. With the active scene already cleared, unloading the old one does
        // not promote a neighbour that is itself about to go.
        std::vector<Scene*> doomed;
        for (auto& scene : _scenes) {
            if (scene.get() != _scenes.front().get()) {
                doomed.push_back(scene.get());
            }
        }
        for (Scene* scene : doomed) {
            UnloadSceneNow(*scene);
        }
    }
    _scenes.push_back(std::make_unique<Scene>(*this, name, _nextLoadOrder++));
    ComponentsChanged();
    Scene& scene = *_scenes.back();
    {
        // The inner block ends the batch as soon as the builder returns. Unless an outer batch is
        // open, injection, OnCreate and OnEnable are therefore finished before the scene becomes
        // active and before SceneLoaded listeners hear of it.
        CreationBatch batch(*this, InjectorFor(scene));
        _builders.at(name)(scene);
    }
    if (mode == LoadSceneMode::Single || !_activeScene) {
        SetActiveSceneInternal(&scene);
    }
    _sceneLoaded.Invoke(scene, mode);
    return scene;
}

void SceneManager::UnloadSceneNow(Scene& scene)
{
    // Roots suffice, as DestroyPass expands them into their subtrees. The pass runs while the
    // scene is still in _scenes, because it strips component records and objects from the scenes
    // listed there.
    std::vector<GameObject*> roots = scene.RootObjects();
    DestroyPass(roots, {});
    // From here SetActiveScene refuses this scene, so a hook run by the pending destroys below
    // cannot make it active again.
    scene._loaded = false;
    // Destroys requested by destroy hooks of this scene's objects are done before the scene goes.
    RunPendingDestroys();
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    // Ownership moves to a local before the erase, which keeps the scene alive while the active
    // scene changes and its listeners run.
    std::unique_ptr<Scene> owned = std::move(*it);
    _scenes.erase(it);
    ComponentsChanged();
    if (_activeScene == &scene) {
        _activeScene = nullptr;
        // Index 0 cannot be active, so the oldest remaining ordinary load takes over. With the
        // surviving-objects scene, A and B loaded and A active, unloading A leaves B at index 1
        // and makes it active. With no ordinary scene left there is no active scene.
        if (_scenes.size() > 1) {
            SetActiveSceneInternal(_scenes[1].get());
        }
    }
    // The scene container goes with the scene.
    owned.reset();
}

Scene* SceneManager::ActiveScene() const { return _activeScene; }

bool SceneManager::SetActiveScene(Scene& scene)
{
    if (&scene == _scenes.front().get() || !scene._loaded) {
        return false;
    }
    SetActiveSceneInternal(&scene);
    return true;
}

void SceneManager::SetActiveSceneInternal(Scene* scene)
{
    // Setting the scene that is already active writes no event and calls no listener.
    if (_activeScene == scene) {
        return;
    }
    _activeScene = scene;
    if (scene) {
        if (EventsFile* events = EventsFile::Current()) {
            events->Write("scene", {{"value", scene->Name()}});
        }
        _activeSceneChanged.Invoke(*scene);
    }
}

Scene* SceneManager::GetScene(const std::string& name) const
{
    // Names need not be unique: a scene loaded twice additively is found by its earliest load. The
    // surviving-objects scene can be found by its name too.
    for (const auto& scene : _scenes) {
        if (scene->Name() == name) {
            return scene.get();
        }
    }
    return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() const
{
    std::vector<Scene*> scenes;
    for (const auto& scene : _scenes) {
        scenes.push_back(scene.get());
    }
    return scenes;
}

std::optional<std::size_t> SceneManager::LoadedIndexOf(const Scene& scene) const
{
    for (std::size_t i = 0; i < _scenes.size(); ++i) {
        if (_scenes[i].get() == &scene) {
            return i;
        }
    }
    return std::nullopt;
}

void SceneManager::DontDestroyOnLoad(GameObject& object)
{
    GameObject& root = object.transform().Root()->gameObject();
    if (&root != &object) {
        Log::Warning("DontDestroyOnLoad on \"" + object.Path() + "\": only a root object can survive; its root does");
    }
    // The whole hierarchy moves from its top, even when a child was passed in, so parent and
    // children do not end up in different scenes.
    PersistentScene().AdoptHierarchy(root);
}

// --- search --------------------------------------------------------------------------------------

GameObject* SceneManager::FindObject(std::string_view path) const
{
    for (const auto& scene : _scenes) {
        if (GameObject* found = scene->Find(path)) {
            return found;
        }
    }
    return nullptr;
}

GameObject* SceneManager::FindWithTag(std::string_view tag) const
{
    for (const auto& scene : _scenes) {
        for (const auto& object : scene->_objects) {
            // An object waiting for its destroy still sits in the list until the end of the frame,
            // so it has to be skipped explicitly.
            if (object->CompareTag(tag) && !object->IsDestroyRequested() && object->ActiveInHierarchy()) {
                return object.get();
            }
        }
    }
    return nullptr;
}

// --- destroy -------------------------------------------------------------------------------------

void SceneManager::Destroy(GameObject& object)
{
    if (object._destroyRequested) {
        return;
    }
    // The flag drops repeated requests, and Awaken reads the component's own flag the same way.
    // The queue holds handles, not pointers, because another pass, such as a scene unload, may
    // free the object before its turn.
    object._destroyRequested = true;
    _pendingObjects.emplace_back(object);
}

void SceneManager::Destroy(Component& component)
{
    if (component._destroyRequested) {
        return;
    }
    component._destroyRequested = true;
    _pendingComponents.emplace_back(component);
}

void Destroy(GameObject& object) { object.GetScene().Manager().Destroy(object); }
void Destroy(Component& component) { component.gameObject().GetScene().Manager().Destroy(component); }
void DontDestroyOnLoad(GameObject& object) { object.GetScene().Manager().DontDestroyOnLoad(object); }

bool SceneManager::ReplacingScenes() const
{
    // The kind is tested as well as the mode, since unload requests carry a mode too.
    return std::any_of(_pendingLoads.begin(), _pendingLoads.end(), [](const LoadRequest& request) {
        return request.kind == LoadRequest::Kind::Load && request.mode == LoadSceneMode::Single;
    });
}

void SceneManager::RunPendingDestroys()
{
    // Destroy hooks may destroy more; keep going until nothing is pending.
    for (int round = 0; round < 1000 && (!_pendingObjects.empty() || !_pendingComponents.empty()); ++round) {
        // Handles are resolved afresh each round, dropping whatever an earlier pass already freed.
        // Emptying the queues first sends requests made by this round's hooks to the next one. If
        // hooks keep asking for more, the loop stops after 1000 rounds and the rest stays queued
        // for the next call.
        std::vector<GameObject*> objects;
        std::vector<Component*> components;
        for (auto& handle : std::exchange(_pendingObjects, {})) {
            if (GameObject* object = handle.Get()) {
                objects.push_back(object);
            }
        }
        for (auto& handle : std::exchange(_pendingComponents, {})) {
            if (Component* component = handle.Get()) {
                components.push_back(component);
            }
        }
        DestroyPass(std::move(objects), std::move(components));
    }
}

void SceneManager::DestroyPass(std::vector<GameObject*> objects, std::vector<Component*> components)
{
    // 1. Expand each object into its subtree, parents before children, each object once.
    std::vector<GameObject*> doomed;
    for (GameObject* root : objects) {
        // An explicit stack gives a depth-first order; pushing children in reverse makes them come
        // off in sibling order. A root with children A and B, where A has child A1, yields root,
        // A, A1, B.
        std::vector<GameObject*> stack{root};
        while (!stack.empty()) {
            GameObject* object = stack.back();
            stack.pop_back();
            // A parent and its child may both have been requested. When the parent comes first,
            // its expansion already lists the child, and the child's own entry is skipped here.
            if (std::find(doomed.begin(), doomed.end(), object) != doomed.end()) {
                continue;
            }
            object->_destroyRequested = true;
            doomed.push_back(object);
            const auto& children = object->transform().Children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                stack.push_back(&(*it)->gameObject());
            }
        }
    }
    // Components whose object goes anyway are handled with it.
    std::erase_if(components, [&](Component* c) {
        return std::find(doomed.begin(), doomed.end(), &c->gameObject()) != doomed.end();
    });

    // 2. Hooks: per object, every component's OnDisable, then every component's OnDestroy.
    auto retire = [this](Component& component) {
        // Marked before the hook runs, so Awaken turns the component away if OnDisable enables or
        // activates something.
        component._destroyRequested = true;
        // OnDisable goes only to a component whose OnEnable ran and was not yet undone. Clearing
        // the flag before the call keeps a nested Sleep from calling it twice.
        if (component._enableHookActive) {
            component._enableHookActive = false;
            ++_liveVersion;
            component.OnDisable();
        }
    };
    auto finish = [](Component& component) {
        // OnDestroy pairs with OnCreate: a component whose object was never active gets neither.
        if (component._created) {
            component._created = false;
            component.OnDestroy();
        }
        // Lifetime-tied subscriptions end here, whether or not the component ever woke.
        auto listeners = std::exchange(component._destroyListeners, {});
        // The list was moved to a local, so a listener that touches the component's own list does
        // not disturb this loop.
        for (auto& listener : listeners) {
            if (listener.second) {
                listener.second();
            }
        }
    };
    for (GameObject* object : doomed) {
        // Index loops: a hook may add components to its own object; those go with it.
        for (std::size_t i = 0; i < object->_components.size(); ++i) {
            retire(*object->_components[i]);
        }
        for (std::size_t i = 0; i < object->_components.size(); ++i) {
            finish(*object->_components[i]);
        }
    }
    for (Component* component : components) {
        retire(*component);
        finish(*component);
    }

    // 3. Unlink and free. Scene component lists lose the records before the components are freed.
    std::vector<Component*> freed(components);
    // Gathered only after the hooks, because they may have added components that must be unlinked
    // as well.
    for (GameObject* object : doomed) {
        for (auto& component : object->_components) {
            freed.push_back(component.get());
        }
    }
    auto isFreed = [&](Component* c) { return std::find(freed.begin(), freed.end(), c) != freed.end(); };
    for (auto& scene : _scenes) {
        std::erase_if(scene->_components, isFreed);
    }
    // The hook lists hold raw pointers; the bump makes the next top-level walk rebuild them before
    // it could touch a freed component.
    ComponentsChanged();
    for (Component* component : components) {
        auto& owned = component->gameObject()._components;
        std::erase_if(owned, [&](const std::unique_ptr<Component>& c) { return c.get() == component; });
    }
    for (GameObject* object : doomed) {
        Transform& t = object->transform();
        // Only the top of a doomed subtree has a parent that stays, and that parent must drop it
        // from its children. Links inside the subtree are simply cleared, as both ends are going.
        if (t._parent && !t._parent->gameObject()._destroyRequested) {
            t.DetachFromParent();
        }
        t._parent = nullptr;
        t._children.clear();
    }
    auto isDoomed = [&](const std::unique_ptr<GameObject>& o) {
        return std::find(doomed.begin(), doomed.end(), o.get()) != doomed.end();
    };
    for (auto& scene : _scenes) {
        std::erase_if(scene->_objects, isDoomed);
    }
}

// --- creation batches ------------------------------------------------------------------------------

void SceneManager::BeginBatch(Injector injector)
{
    ++_batchDepth;
    std::shared_ptr<Injector> effective;
    // The stack gets one entry per depth, null when no injector applies. With an outer batch using
    // injector X, an inner batch without one inherits X, and an inner batch with Y uses Y for its
    // own components.
    if (injector) {
        effective = std::make_shared<Injector>(std::move(injector));
    } else if (!_batchInjectors.empty()) {
        effective = _batchInjectors.back();
    }
    _batchInjectors.push_back(effective);
}

void SceneManager::EndBatch()
{
    assert(_batchDepth > 0 && "EndBatch without BeginBatch");
    --_batchDepth;
    _batchInjectors.pop_back();
    // Only the outermost end does the work: at depth 2 this call lowers it to 1 and leaves the
    // entries waiting. Entries share ownership of their injector, so popping it above does not
    // lose it.
    if (_batchDepth > 0) {
        return;
    }
    // The list is taken out before any hook runs, so a batch opened by a hook starts with an empty
    // one instead of growing the list being walked.
    std::vector<BatchEntry> entries = std::exchange(_batchEntries, {});
    // Every component is injected before any creation hook runs.
    for (BatchEntry& entry : entries) {
        if (Component* component = entry.component.Get()) {
            if (entry.injector && *entry.injector) {
                (*entry.injector)(*component);
            }
        }
    }
    // Released in a loop of its own, so that a creation hook can wake any other component of the
    // batch. If the first one's OnCreate activates the object of the third, the third wakes right
    // then, and its turn below finds nothing left to do.
    for (BatchEntry& entry : entries) {
        if (Component* component = entry.component.Get()) {
            component->_awaitingBatch = false;
        }
    }
    for (BatchEntry& entry : entries) {
        if (Component* component = entry.component.Get()) {
            Awaken(*component);
        }
    }
}

SceneManager::Injector SceneManager::InjectorFor(Scene& scene)
{
    Scene* target = &scene;
    return [this, target](Component& component) {
        // The container is looked up when a component is injected, not when the injector is made,
        // so a builder can still set the scene's container while it runs. The scene is captured by
        // pointer and must outlive the injector.
        Container* container = target->GetContainer() ? target->GetContainer().get() : _projectContainer.get();
        if (container) {
            component.OnInject(*container);
        }
    };
}

// --- the component lifecycle ---------------------------------------------------------------------

void SceneManager::OnComponentAttached(Component& component)
{
    component._creationIndex = _nextCreationIndex++;
    component.gameObject().GetScene().AddComponentRecord(component);
    if (_batchDepth > 0) {
        component._awaitingBatch = true;
        // The innermost injector is fixed now, while its batch is open. Without a batch the
        // component is woken directly and no injector is called here.
        _batchEntries.push_back({Handle<Component>(component), _batchInjectors.back()});
        return;
    }
    Awaken(component);
}

void SceneManager::Awaken(Component& component)
{
    // Can be called at any time and repeatedly: flags guard each hook, so a call does only what is
    // still due. A component under an inactive object is left for SetHierarchyActive to wake
    // later.
    if (component._awaitingBatch || component._destroyRequested) {
        return;
    }
    GameObject& object = component.gameObject();
    if (!object.ActiveInHierarchy()) {
        return;
    }
    if (!component._created) {
        component._created = true;
        component.OnCreate();
    }
    // Tested again because OnCreate may have disabled the component, requested its destroy or
    // deactivated its object. In those cases OnEnable is withheld.
    if (component._enabled && !component._enableHookActive && !component._destroyRequested && object.ActiveInHierarchy()) {
        component._enableHookActive = true;
        ++_liveVersion;
        component.OnEnable();
        // Enabling, disabling and enabling again before the first frame leaves a single queue
        // entry; once the first frame is done, none is added.
        if (!component._firstFrameDone && !component._firstFrameQueued) {
            component._firstFrameQueued = true;
            _firstFrameQueue.emplace_back(component);
        }
    }
}

void SceneManager::Sleep(Component& component)
{
    if (component._enableHookActive) {
        // The creation flag stays set, so waking later calls OnEnable again but not OnCreate.
        component._enableHookActive = false;
        ++_liveVersion;
        component.OnDisable();
    }
}

void SceneManager::SetHierarchyActive(GameObject& object, bool wasActive)
{
    // The caller passes the state from before its change. Turning on an object under an inactive
    // parent gives false and false, so no hooks run.
    const bool isActive = object.ActiveInHierarchy();
    if (wasActive == isActive) {
        return;
    }
    // Walk the subtree; children with their own flag off keep sleeping either way.
    std::vector<GameObject*> stack{&object};
    std::vector<GameObject*> order;
    while (!stack.empty()) {
        GameObject* current = stack.back();
        stack.pop_back();
        // Skips the child together with everything below it, since its own flag keeps that branch
        // asleep whichever way the ancestor goes.
        if (current != &object && !current->_activeSelf) {
            continue;
        }
        order.push_back(current);
        const auto& children = current->transform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(&(*it)->gameObject());
        }
    }
    // Hooks run only after the traversal is complete, so one that changes the hierarchy cannot
    // derail it. Awaken checks activity again, so components stay asleep if an earlier hook turned
    // the object back off.
    for (GameObject* current : order) {
        for (std::size_t i = 0; i < current->_components.size(); ++i) {
            Component& component = *current->_components[i];
            if (isActive) {
                Awaken(component);
            } else {
                // Routines stop before OnDisable, and also on components that are disabled or
                // never woke, which Sleep would pass over.
                component.StopAllRoutines();
                Sleep(component);
            }
        }
    }
}

// --- the frame -----------------------------------------------------------------------------------

std::vector<Component*>& SceneManager::Snapshot()
{
    // Walks may nest (a hook that makes the engine walk again); each depth has its own buffer so no
    // allocation happens frame to frame.
    if (static_cast<int>(_snapshots.size()) <= _snapshotDepth) {
        _snapshots.emplace_back();
    }
    // The caller must raise _snapshotDepth right after this returns; until then another call would
    // hand out the same buffer.
    std::vector<Component*>& buffer = _snapshots[_snapshotDepth];
    buffer.clear();
    for (const auto& scene : _scenes) {
        buffer.insert(buffer.end(), scene->_components.begin(), scene->_components.end());
    }
    return buffer;
}

void SceneManager::RunFirstFrameHooks()
{
    // Components enabled by an OnFirstFrame go to the fresh queue and wait for the next call.
    std::vector<Handle<Component>> queue = std::exchange(_firstFrameQueue, {});
    for (Handle<Component>& handle : queue) {
        Component* component = handle.Get();
        if (!component) {
            continue;
        }
        // Cleared before the checks, so a component found disabled here can be queued again by
        // Awaken.
        component->_firstFrameQueued = false;
        if (component->_firstFrameDone) {
            continue;
        }
        if (!component->_enableHookActive) {
            // Disabled since: it gets its first frame once enabled again.
            continue;
        }
        component->_firstFrameDone = true;
        // Per-frame walks require the first frame to be done, so this makes the component live and
        // the live lists stale.
        ++_liveVersion;
        component->OnFirstFrame();
    }
}

void SceneManager::ForEachLiveComponent(void (Component::*hook)(), std::uint8_t absent)
{
    auto live = [absent](const Component* component) {
        return component->_firstFrameDone && component->_enableHookActive && (component->_absentHooks & absent) == 0;
    };
    if (_snapshotDepth > 0) {
        // A walk inside another (a hook that makes the engine walk again) takes a snapshot.
        std::vector<Component*>& walk = Snapshot();
        ++_snapshotDepth;
        // Destroys are deferred to the end of the frame, so every pointer of the walk stays valid.
        for (std::size_t i = 0; i < walk.size(); ++i) {
            if (live(walk[i])) {
                (walk[i]->*hook)();
            }
        }
        --_snapshotDepth;
        return;
    }
    // A top-level walk goes over the hook's list, made again only after the scenes' components
    // changed, and of it only the components live, listed again only after one woke or slept.
    const std::size_t slot = absent == Component::kNoUpdate ? 0 : absent == Component::kNoLateUpdate ? 1 : 2;
    HookList& hooks = _hookLists[slot];
    if (hooks.version != _componentsVersion) {
        hooks.version = _componentsVersion;
        // Forces the live list to be rebuilt as well, because its pointers and places refer to the
        // old component list.
        hooks.liveVersion = ~std::uint64_t{0};
        hooks.components.clear();
        for (const auto& scene : _scenes) {
            for (Component* component : scene->_components) {
                if ((component->_absentHooks & absent) == 0) {
                    hooks.components.push_back(component);
                }
            }
        }
    }
    if (hooks.liveVersion != _liveVersion) {
        hooks.liveVersion = _liveVersion;
        hooks.live.clear();
        for (std::size_t i = 0; i < hooks.components.size(); ++i) {
            if (live(hooks.components[i])) {
                hooks.live.emplace_back(hooks.components[i], i);
            }
        }
    }
    ++_snapshotDepth;
    // Destroys are deferred to the end of the frame, so every pointer of the walk stays valid.
    // Should a hook wake or put to sleep a component, the walk goes on over the whole list from
    // there, each component as it is when reached.
    const std::uint64_t version = _liveVersion;
    // Starts at the end, so the second loop runs only after a break. With components A, B, C, D
    // and live entries A at 0 and C at 2, a hook on A that enables B moves _liveVersion; rest
    // becomes 1 and the walk goes on through B, C and D, testing each.
    std::size_t rest = hooks.components.size();
    for (std::size_t i = 0; i < hooks.live.size(); ++i) {
        const auto [component, place] = hooks.live[i];
        if (live(component)) {
            (component->*hook)();
        }
        if (_liveVersion != version) {
            rest = place + 1;
            break;
        }
    }
    for (std::size_t i = rest; i < hooks.components.size(); ++i) {
        if (live(hooks.components[i])) {
            (hooks.components[i]->*hook)();
        }
    }
    --_snapshotDepth;
}

// The hook and the mark must belong together, as the mark alone selects the list and filters the
// components.
void SceneManager::RunPhysicsStepHooks() { ForEachLiveComponent(&Component::OnPhysicsStep, Component::kNoPhysicsStep); }

void SceneManager::RunUpdateHooks() { ForEachLiveComponent(&Component::OnUpdate, Component::kNoUpdate); }

void SceneManager::RunLateUpdateHooks() { ForEachLiveComponent(&Component::OnLateUpdate, Component::kNoLateUpdate); }

void SceneManager::BroadcastPause(bool paused)
{
    std::vector<Component*>& walk = Snapshot();
    ++_snapshotDepth;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        // Unlike the per-frame hooks, this also reaches enabled components that have not had their
        // first frame.
        if (walk[i]->_enableHookActive) {
            walk[i]->OnPause(paused);
        }
    }
    --_snapshotDepth;
}

void SceneManager::RunEndOfFrame()
{
    // 1. Destroys requested during the frame.
    RunPendingDestroys();
    // 2. Scene loads and unloads, in the order they were asked for. Loads asked for while these
    //    run (in creation hooks) wait for the next frame.
    std::vector<LoadRequest> requests = std::exchange(_pendingLoads, {});
    for (LoadRequest& request : requests) {
        if (request.kind == LoadRequest::Kind::Load) {
            BuildScene(request.name, request.mode);
            // Destroys asked for while the scene was built are done before the operation completes
            // and before the next request starts.
            RunPendingDestroys();
            request.operation->Complete();
        } else {
            // The name is resolved only now, so earlier requests in this list count: after a
            // single-mode load, a scene it replaced is no longer found and its unload completes
            // with an error.
            Scene* scene = GetScene(request.name);
            if (!scene || scene == _scenes.front().get()) {
                request.operation->Complete("scene not loaded: " + request.name);
                continue;
            }
            UnloadSceneNow(*scene);
            request.operation->Complete();
        }
    }
}

void SceneManager::UnloadEverything()
{
    _pendingLoads.clear();
    RunPendingDestroys();
    // The newest scene goes first. If it was active, UnloadSceneNow promotes the scene at index 1,
    // so ActiveSceneChanged listeners may still be called during shutdown.
    while (_scenes.size() > 1) {
        UnloadSceneNow(*_scenes.back());
    }
    // The surviving-objects scene is emptied but kept, so PersistentScene stays valid afterwards.
    DestroyPass(_scenes.front()->RootObjects(), {});
    RunPendingDestroys();
    _activeScene = nullptr;
}

} // namespace engine
