#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/loop/CallbackList.h"
#include "engine/scene/AsyncOperation.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"

namespace engine {

struct Clock;

enum class LoadSceneMode {
    /// Every loaded scene but the surviving objects is destroyed first.
    Single,
    /// The scene is added beside those loaded.
    Additive,
};

/// Builds a scene's objects. Runs inside a creation batch: injection and creation hooks follow
/// once the builder returns.
using SceneBuilder = std::function<void(Scene&)>;

/// Owns the loaded scenes and drives the component lifecycle: creation batches, first-frame and
/// per-frame hook walks, deferred destroys and deferred scene loads.
class SceneManager {
public:
    /// Name of the scene that holds objects marked to survive scene loads.
    static constexpr const char* kPersistentSceneName = "DontDestroyOnLoad";

    explicit SceneManager(const Clock& clock);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// The most recently constructed live manager.
    static SceneManager* Current();

    // --- registration and loading -------------------------------------------------------------
    void Register(const std::string& name, SceneBuilder builder);
    bool IsRegistered(const std::string& name) const;
    std::vector<std::string> RegisteredNames() const;

    /// Requests a load; it happens at the end of the current frame (or of the next one, outside a
    /// frame). The operation completes once the scene is built and its creation hooks have run;
    /// an unknown name completes it with an error and loads nothing.
    AsyncOperationPtr LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Requests an unload at the end of the frame; unknown or not loaded completes with an error.
    AsyncOperationPtr UnloadSceneAsync(const std::string& name);
    /// Loads at once. Only outside a frame (start-up, tests); returns nullptr for an unknown name.
    Scene* LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Creates an empty scene at once (tests, tools); outside a frame.
    Scene& CreateScene(const std::string& name);

    Scene* ActiveScene() const;
    bool SetActiveScene(Scene& scene);
    Scene* GetScene(const std::string& name) const;
    /// Loaded scenes in load order; the surviving-objects scene comes first.
    std::vector<Scene*> LoadedScenes() const;
    /// Where `scene` is in LoadedScenes' order, found without building the list; nullopt when it
    /// is not loaded.
    std::optional<std::size_t> LoadedIndexOf(const Scene& scene) const;
    Scene& PersistentScene() { return *_scenes.front(); }

    /// Marks a root object (and its children) to survive scene loads.
    void DontDestroyOnLoad(GameObject& object);

    /// Called with the scene after it is built and its creation hooks ran.
    CallbackList<Scene&, LoadSceneMode>& SceneLoaded() { return _sceneLoaded; }
    /// Called with the scene when it becomes the active scene.
    CallbackList<Scene&>& ActiveSceneChanged() { return _activeSceneChanged; }

    // --- search -------------------------------------------------------------------------------
    /// The first component of type T on an active object, over the loaded scenes in load order
    /// and then in creation order.
    template <class T>
    T* FindFirst(bool includeInactive = false) const
    {
        for (const auto& scene : _scenes) {
            for (Component* component : scene->_components) {
                if (component->IsDestroyRequested()) {
                    continue;
                }
                if (auto* typed = dynamic_cast<T*>(component)) {
                    if (includeInactive || component->gameObject().ActiveInHierarchy()) {
                        return typed;
                    }
                }
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const
    {
        std::vector<T*> found;
        for (const auto& scene : _scenes) {
            for (Component* component : scene->_components) {
                if (component->IsDestroyRequested()) {
                    continue;
                }
                if (auto* typed = dynamic_cast<T*>(component)) {
                    if (includeInactive || component->gameObject().ActiveInHierarchy()) {
                        found.push_back(typed);
                    }
                }
            }
        }
        return found;
    }

    /// Finds an object by path in the loaded scenes ("Canvas/Panel/Button").
    GameObject* FindObject(std::string_view path) const;
    /// Finds the first active object with this tag.
    GameObject* FindWithTag(std::string_view tag) const;

    // --- destroy ------------------------------------------------------------------------------
    /// Destroys the object, its children and their components at the end of the frame.
    void Destroy(GameObject& object);
    /// Destroys one component at the end of the frame; its object stays.
    void Destroy(Component& component);

    // --- creation batches ---------------------------------------------------------------------
    using Injector = std::function<void(Component&)>;
    /// Components created between BeginBatch and the matching EndBatch are injected (all of them,
    /// in creation order) at EndBatch, and only then get their creation hooks. Nested batches join
    /// the outermost one; an inner injector applies to the components created inside it.
    void BeginBatch(Injector injector = {});
    void EndBatch();
    /// The injector a scene's components get: the scene container's, else the project container's.
    Injector InjectorFor(Scene& scene);
    void SetProjectContainer(std::shared_ptr<Container> container) { _projectContainer = std::move(container); }
    const std::shared_ptr<Container>& ProjectContainer() const { return _projectContainer; }

    // --- the frame (called by the loop) -------------------------------------------------------
    void RunFirstFrameHooks();
    void RunPhysicsStepHooks();
    void RunUpdateHooks();
    void RunLateUpdateHooks();
    /// Calls a per-frame hook on every active and enabled component whose class has it, in scene
    /// and creation order. `absent` is the component's mark for a class without it.
    void ForEachLiveComponent(void (Component::*hook)(), std::uint8_t absent);
    /// A scene's list of components changed (Scene and the destroy pass call this).
    void ComponentsChanged() { ++_componentsVersion; }
    /// Destroys requested this frame, then pending scene loads and unloads.
    void RunEndOfFrame();
    /// A single-mode load is pending: the end of this frame replaces every loaded scene.
    bool ReplacingScenes() const;
    void BroadcastPause(bool paused);
    /// Destroys every scene (with hooks), the surviving objects included. For shutdown.
    void UnloadEverything();

    RoutineRunner& Routines() { return _routines; }

    std::size_t PendingDestroyCount() const { return _pendingObjects.size() + _pendingComponents.size(); }

private:
    friend class GameObject;
    friend class Component;
    friend class Scene;

    struct LoadRequest {
        enum class Kind { Load, Unload } kind;
        std::string name;
        LoadSceneMode mode;
        AsyncOperationPtr operation;
    };

    void OnComponentAttached(Component& component);
    void Awaken(Component& component);
    void Sleep(Component& component);
    void SetHierarchyActive(GameObject& object, bool wasActive);
    void DestroyPass(std::vector<GameObject*> objects, std::vector<Component*> components);
    void RunPendingDestroys();
    Scene& BuildScene(const std::string& name, LoadSceneMode mode);
    void UnloadSceneNow(Scene& scene);
    void SetActiveSceneInternal(Scene* scene);
    std::vector<Component*>& Snapshot();

    const Clock& _clock;
    std::map<std::string, SceneBuilder> _builders;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;
    int _nextLoadOrder = 0;
    std::uint64_t _nextCreationIndex = 1;

    std::vector<Handle<GameObject>> _pendingObjects;
    std::vector<Handle<Component>> _pendingComponents;
    std::vector<LoadRequest> _pendingLoads;
    std::vector<Handle<Component>> _firstFrameQueue;

    struct BatchEntry {
        Handle<Component> component;
        std::shared_ptr<Injector> injector;
    };
    int _batchDepth = 0;
    std::vector<std::shared_ptr<Injector>> _batchInjectors;
    std::vector<BatchEntry> _batchEntries;

    std::vector<std::vector<Component*>> _snapshots;
    /// Bumped whenever a scene's list of components changes (a component made, moved to another
    /// scene or freed; a scene made or unloaded).
    std::uint64_t _componentsVersion = 0;
    /// For each per-frame hook, the components that may have it (those whose class is not yet known
    /// to lack it), in walk order, as of _componentsVersion `version`. Top-level walks use it.
    struct HookList {
        std::uint64_t version = ~std::uint64_t{0};
        std::vector<Component*> components;
        /// Of those, the ones live (first frame done, enabled and active) as of _liveVersion
        /// `liveVersion`: each with its place in `components`, where a walk goes on should a
        /// hook wake or put to sleep a component on the way.
        std::uint64_t liveVersion = ~std::uint64_t{0};
        std::vector<std::pair<Component*, std::size_t>> live;
    };
    /// Bumped whenever a component becomes live or stops being so (enabled, disabled, its first
    /// frame done).
    std::uint64_t _liveVersion = 0;
    std::array<HookList, 3> _hookLists;
    int _snapshotDepth = 0;

    std::shared_ptr<Container> _projectContainer;
    RoutineRunner _routines;
    CallbackList<Scene&, LoadSceneMode> _sceneLoaded;
    CallbackList<Scene&> _activeSceneChanged;
};

/// Free helpers on the object's own scene manager.
void Destroy(GameObject& object);
void Destroy(Component& component);
void DontDestroyOnLoad(GameObject& object);

/// RAII creation batch.
class CreationBatch {
public:
    explicit CreationBatch(SceneManager& manager, SceneManager::Injector injector = {}) : _manager(manager)
    {
        _manager.BeginBatch(std::move(injector));
    }
    ~CreationBatch() { _manager.EndBatch(); }
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;

private:
    SceneManager& _manager;
};

} // namespace engine
