/*
 * Owns a scene's objects and keeps a separate, non-owning list of their components, both in
 * creation order. Objects are made here and take their index from a counter in the manager, so
 * indices from different scenes can be compared. AdoptHierarchy relies on that when it merges a
 * moved subtree into this scene's lists. Changes to the component list are reported to the
 * manager.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/SceneManager.h"

namespace engine {

Scene::Scene(SceneManager& manager, std::string name, int loadOrder)
    : _manager(&manager), _name(std::move(name)), _loadOrder(loadOrder)
{
}

Scene::~Scene()
{
    // Objects are normally gone through the manager's destroy pass; break the hierarchy so that no
    // transform reaches a freed parent while the rest are freed.
    for (auto& object : _objects) {
        object->_transform._parent = nullptr;
        object->_transform._children.clear();
    }
}

GameObject& Scene::CreateObject(std::string name, Transform* parent)
{
    _objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *_objects.back();
    // Set before parenting, so the object already has its place in the order if SetParent leads to
    // other code.
    object._creationIndex = _manager->_nextCreationIndex++;
    if (parent) {
        object.transform().SetParent(parent, false);
    }
    return object;
}

std::vector<GameObject*> Scene::RootObjects() const
{
    std::vector<GameObject*> roots;
    for (const auto& object : _objects) {
        if (!object->transform().Parent()) {
            roots.push_back(object.get());
        }
    }
    return roots;
}

GameObject* Scene::Find(std::string_view path) const
{
    // "Canvas/Panel/Button" splits into the root name "Canvas" and the rest, "Panel/Button".
    // Without a slash the whole path is the root name.
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& object : _objects) {
        if (!object->transform().Parent() && object->Name() == rootName) {
            if (slash == std::string_view::npos) {
                return object.get();
            }
            // Roots may share a name: if this one lacks the rest of the path, the search goes on
            // to the next.
            if (Transform* found = object->transform().Find(path.substr(slash + 1))) {
                return &found->gameObject();
            }
        }
    }
    return nullptr;
}

void Scene::AddComponentRecord(Component& component)
{
    _components.push_back(&component);
    _manager->ComponentsChanged();
}

void Scene::AdoptHierarchy(GameObject& root)
{
    if (&root.GetScene() == this) {
        return;
    }
    Scene& from = root.GetScene();
    // The subtree is gathered before anything moves. The pointers stay good afterwards, since
    // moving a unique_ptr doesn't move the object it holds.
    std::vector<GameObject*> moving;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* object = stack.back();
        stack.pop_back();
        moving.push_back(object);
        for (Transform* child : object->transform().Children()) {
            stack.push_back(&child->gameObject());
        }
    }
    auto isMoving = [&](const GameObject* o) { return std::find(moving.begin(), moving.end(), o) != moving.end(); };
    // Move ownership, keeping creation order in both scenes.
    for (auto it = from._objects.begin(); it != from._objects.end();) {
        if (isMoving(it->get())) {
            (*it)->_scene = this;
            _objects.push_back(std::move(*it));
            it = from._objects.erase(it);
        } else {
            ++it;
        }
    }
    // Moved objects were appended and may be older than those already here: 3, 9 followed by an
    // adopted 5 becomes 3, 5, 9.
    std::stable_sort(_objects.begin(), _objects.end(),
                     [](const auto& a, const auto& b) { return a->CreationIndex() < b->CreationIndex(); });
    for (auto it = from._components.begin(); it != from._components.end();) {
        // Matched through the owning object, as the scene's list holds plain pointers; the
        // components themselves travel with their objects.
        if (isMoving(&(*it)->gameObject())) {
            _components.push_back(*it);
            it = from._components.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(_components.begin(), _components.end(),
                     [](const Component* a, const Component* b) { return a->CreationIndex() < b->CreationIndex(); });
    _manager->ComponentsChanged();
}

} // namespace engine
