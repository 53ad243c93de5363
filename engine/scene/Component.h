#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;
class Container;
class Collider;
struct Collision;
class Routine;

/// Base of everything attached to a scene object. Each hook is optional; the engine calls them in
/// the order of a frame (see docs/frame.md). A component on an inactive object gets no hooks until
/// the object is activated.
class Component : public Object {
public:
    Component();
    ~Component() override;

    /// Components alive in the process (attached and not yet destroyed), whatever their scene.
    /// Comes back to the same figure after a scene is unloaded or reloaded.
    static std::size_t LiveCount();

    GameObject& gameObject() const { return *_gameObject; }
    /// False only while the component is being made, before AddComponent attaches it.
    bool IsAttached() const { return _gameObject != nullptr; }
    Transform& transform() const;

    /// The component's own switch. Turning it off calls OnDisable (if it was enabled and active);
    /// turning it on calls OnEnable (and OnCreate first if that has not run).
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    /// Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    /// True from Destroy() until the end of the frame, when the component goes away.
    bool IsDestroyRequested() const { return _destroyRequested; }
    /// Creation order across the process: scene searches return components in this order.
    std::uint64_t CreationIndex() const { return _creationIndex; }

    /// Starts a frame-loop routine owned by this component: it runs at once up to its first wait,
    /// then resumes in the routine phase of the frame. It ends with the component, or when the
    /// object is deactivated, or with StopAllRoutines().
    void StartRoutine(Routine routine);
    void StopAllRoutines() { ++_routineEpoch; }

    /// Called once when the component goes away (after OnDestroy); for lifetime-tied
    /// subscriptions. Returns an id for RemoveDestroyListener.
    int AddDestroyListener(std::function<void()> listener)
    {
        _destroyListeners.emplace_back(++_nextListenerId, std::move(listener));
        return _nextListenerId;
    }
    void RemoveDestroyListener(int id)
    {
        // Erased, not blanked: a long-lived component that ties and drops many subscriptions keeps
        // a short list. (The destroy pass takes the list out before it calls the listeners.)
        auto removed = std::find_if(_destroyListeners.begin(), _destroyListeners.end(),
                                    [id](const auto& listener) { return listener.first == id; });
        if (removed != _destroyListeners.end()) {
            auto listener = std::move(removed->second);
            _destroyListeners.erase(removed);
        }
    }

    /// The component's type name as dumps show it (the C++ class name without namespaces).
    virtual std::string TypeName() const;
    /// Writes the component's state into `out` (a JSON object) for --dump; floats in round-trip
    /// precision. The default writes nothing.
    virtual void DumpState(nlohmann::json& out) const { (void)out; }

    /// Field injection: called once by a container before OnCreate, when the component is created
    /// as part of a scene build or through a container. Resolve collaborators here.
    virtual void OnInject(Container& container) { (void)container; }

    /// Once, when the component first becomes part of an active object (after injection).
    virtual void OnCreate() {}
    /// Each time the component becomes enabled and active (right after OnCreate the first time).
    virtual void OnEnable() {}
    /// Once, in the first-frame phase of the frame after creation, before the first OnUpdate.
    virtual void OnFirstFrame() {}
    // The three per-frame hooks below do nothing here but note that the component's class left
    // them out: the frame loop then stops calling them on it (most components have none of the
    // three, and a frame walks every component three times). An override must not call these
    // defaults itself (there is nothing in them); if it did, it would be called no more.
    /// Every frame, in the update phase. May create and destroy objects (destroys are deferred).
    virtual void OnUpdate() { _absentHooks |= kNoUpdate; }
    /// Every frame, after every OnUpdate, routine, timer and task of the frame.
    virtual void OnLateUpdate() { _absentHooks |= kNoLateUpdate; }
    /// Before each fixed physics step of 0.02 s of scaled time (none at time scale 0).
    virtual void OnPhysicsStep() { _absentHooks |= kNoPhysicsStep; }
    /// After a physics step, when one of this object's colliders (or its body's) starts touching another.
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    /// After a physics step, when a trigger collider and another collider start to overlap; `other`
    /// is the collider on the far side.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    /// Each time the component stops being enabled and active, and before OnDestroy.
    virtual void OnDisable() {}
    /// Once, at the end of the frame in which the component or its object was destroyed (only if
    /// OnCreate ran).
    virtual void OnDestroy() {}
    /// Application pause (true) and resume (false).
    virtual void OnPause(bool paused) { (void)paused; }

private:
    friend class GameObject;
    friend class SceneManager;
    friend class RoutineRunner;

    /// Per-frame hooks the component's class does not override (set by the defaults above).
    enum AbsentHook : std::uint8_t { kNoUpdate = 1, kNoLateUpdate = 2, kNoPhysicsStep = 4 };
    std::uint8_t _absentHooks = 0;

    GameObject* _gameObject = nullptr;
    std::vector<std::pair<int, std::function<void()>>> _destroyListeners;
    int _nextListenerId = 0;
    std::uint64_t _creationIndex = 0;
    std::uint32_t _routineEpoch = 0;
    bool _enabled = true;
    bool _created = false;
    bool _enableHookActive = false;
    bool _firstFrameDone = false;
    bool _firstFrameQueued = false;
    bool _destroyRequested = false;
    bool _awaitingBatch = false;
};

} // namespace engine
