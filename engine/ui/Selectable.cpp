/*
 * Works out on each call whether a control may react, so a change in a group or in activity needs
 * no notification here.
 */
#include "engine/ui/Selectable.h"

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"
#include "engine/ui/UiGroup.h"

namespace engine {

bool Selectable::IsInteractable() const
{
    return _interactable && !IsDestroyRequested() && IsActiveAndEnabled() && UiGroup::Combined(gameObject()).interactable;
}

void Selectable::DumpState(nlohmann::json& out) const { out["interactable"] = _interactable; }

} // namespace engine
