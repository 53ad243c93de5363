#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {

class SceneManager;
class Container;

/// A loaded scene: its objects in creation order and, optionally, the scene container that
/// injects its components.
class Scene {
public:
    Scene(SceneManager& manager, std::string name, int loadOrder);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    SceneManager& Manager() const { return *_manager; }
    /// Position in the order scenes were loaded (the surviving-objects scene is 0).
    int LoadOrder() const { return _loadOrder; }
    bool IsLoaded() const { return _loaded; }

    /// Creates an object in this scene (under `parent` if given, keeping local values at zero).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);

    std::vector<GameObject*> RootObjects() const;
    /// Every object of the scene, in creation order.
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return _objects; }
    /// Every component of the scene, in creation order.
    const std::vector<Component*>& Components() const { return _components; }
    /// Finds an object by its path from a root ("Canvas/Panel/Button").
    GameObject* Find(std::string_view path) const;

    /// The container that injects this scene's components; without one the project container does.
    const std::shared_ptr<Container>& GetContainer() const { return _container; }
    void SetContainer(std::shared_ptr<Container> container) { _container = std::move(container); }

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Transform;

    /// Moves `root` and its descendants (with their components) into this scene.
    void AdoptHierarchy(GameObject& root);
    void AddComponentRecord(Component& component);

    SceneManager* _manager;
    std::string _name;
    int _loadOrder;
    bool _loaded = true;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _components;
    std::shared_ptr<Container> _container;
};

} // namespace engine
