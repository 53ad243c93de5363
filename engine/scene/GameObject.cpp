/*
 * Carries out the scene-object operations that depend on the rest of the tree or on the scene's
 * manager. Activity in the hierarchy isn't stored but worked out by walking up the parents, so
 * SetActive and OnHierarchyChanged ask for it afresh. Waking, sleeping and registering components
 * is left to the manager; this code decides when to call it and with which state.
 */
#include "engine/scene/GameObject.h"

#include <cassert>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {
std::size_t g_liveGameObjects = 0;
} // namespace

GameObject::GameObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)), _transform(*this)
{
    ++g_liveGameObjects;
}

GameObject::~GameObject() { --g_liveGameObjects; }

std::size_t GameObject::LiveCount() { return g_liveGameObjects; }

void GameObject::SetLayer(int layer)
{
    assert(layer >= 0 && layer <= 31 && "SetLayer: layers are 0 to 31");
    // Tested again because the assert is gone in an NDEBUG build: there layer 32 is ignored and
    // the old layer stays.
    if (layer >= 0 && layer <= 31 && layer != _layer) {
        _layer = layer;
        _transform.TellParentOfChange();
    }
}

bool GameObject::ActiveInHierarchy() const
{
    for (const Transform* t = &_transform; t; t = t->Parent()) {
        if (!t->gameObject()._activeSelf) {
            return false;
        }
    }
    return true;
}

void GameObject::SetActive(bool active)
{
    if (_activeSelf == active) {
        return;
    }
    // Read before the flag flips, as the old state can't be worked out afterwards.
    const bool wasActive = ActiveInHierarchy();
    _activeSelf = active;
    _scene->Manager().SetHierarchyActive(*this, wasActive);
}

std::string GameObject::Path() const
{
    std::string path = _name;
    // Grows from the leaf upwards: "C", "B/C", "A/B/C".
    for (const Transform* t = _transform.Parent(); t; t = t->Parent()) {
        path = t->gameObject().Name() + "/" + path;
    }
    return path;
}

void GameObject::Attach(std::unique_ptr<Component> component)
{
    assert(!component->_gameObject && "AddComponent: a component belongs to one object");
    component->_gameObject = this;
    Component& ref = *component;
    _components.push_back(std::move(component));
    // Comes last, so the manager receives a component that already has its object and is in its
    // list.
    _scene->Manager().OnComponentAttached(ref);
}

void GameObject::OnHierarchyChanged()
{
    // Activation follows the new parent: a child moved under an inactive parent goes to sleep, one
    // moved under an active parent wakes.
    SceneManager& manager = _scene->Manager();
    const bool active = ActiveInHierarchy();
    for (auto& component : _components) {
        if (active) {
            manager.Awaken(*component);
        } else {
            manager.Sleep(*component);
        }
    }
    for (Transform* child : _transform.Children()) {
        child->gameObject().OnHierarchyChanged();
    }
}

} // namespace engine
