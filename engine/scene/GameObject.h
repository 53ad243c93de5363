#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

/// A scene object: name, tag, layer, active flag, transform, parent and components. Owned by its
/// scene; hold it elsewhere through Handle<GameObject>.
class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    /// Scene objects alive in the process (created and not yet destroyed), whatever their scene.
    /// Comes back to the same figure after a scene is unloaded or reloaded.
    static std::size_t LiveCount();

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    /// Layer 0 to 31.
    int Layer() const { return _layer; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    /// Activating runs OnCreate (if not yet run) and OnEnable of its components and of active
    /// descendants; deactivating runs their OnDisable and stops their routines.
    void SetActive(bool active);

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    Scene& GetScene() const { return *_scene; }
    /// "Parent/Child/This".
    std::string Path() const;
    bool IsDestroyRequested() const { return _destroyRequested; }
    std::uint64_t CreationIndex() const { return _creationIndex; }

    /// Adds a component. Its OnCreate and OnEnable run at once if the object is active (after the
    /// current creation batch, if one is open).
    template <class T, class... Args>
    T& AddComponent(Args&&... args)
    {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    template <class T>
    T* GetComponent() const
    {
        for (const auto& component : _components) {
            if (auto* typed = dynamic_cast<T*>(component.get()); typed && !component->_destroyRequested) {
                return typed;
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> found;
        for (const auto& component : _components) {
            if (auto* typed = dynamic_cast<T*>(component.get()); typed && !component->_destroyRequested) {
                found.push_back(typed);
            }
        }
        return found;
    }

    /// This object's component of type T, or the first one among its descendants (depth first).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !ActiveInHierarchy()) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (Transform* child : _transform.Children()) {
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> found;
        CollectInChildren<T>(found, includeInactive);
        return found;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

private:
    friend class Scene;
    friend class SceneManager;
    friend class Transform;
    friend class Component;

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const
    {
        if (!includeInactive && !ActiveInHierarchy()) {
            return;
        }
        for (T* own : GetComponents<T>()) {
            found.push_back(own);
        }
        for (Transform* child : _transform.Children()) {
            child->gameObject().CollectInChildren<T>(found, includeInactive);
        }
    }

    void Attach(std::unique_ptr<Component> component);
    void OnHierarchyChanged();

    Scene* _scene;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _destroyRequested = false;
    std::uint64_t _creationIndex = 0;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
};

} // namespace engine
