#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {

Transform& Component::transform() const { return _gameObject->transform(); }

bool Component::IsActiveAndEnabled() const { return _enabled && _gameObject->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled)
{
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    SceneManager& manager = _gameObject->GetScene().Manager();
    if (enabled) {
        manager.Awaken(*this);
    } else {
        manager.Sleep(*this);
    }
}

void Component::StartRoutine(Routine routine)
{
    _gameObject->GetScene().Manager().Routines().Start(*this, std::move(routine));
}

} // namespace engine
