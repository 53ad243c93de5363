/*
 * Reduces the groups on an object and its ancestors to one alpha and two flags. Combined gathers
 * them from the object upwards, then folds them from the outermost inwards through Apply.
 */
#include "engine/ui/UiGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"

namespace engine {

// NaN needs its own case: clamp's comparisons are all false for it, so it would pass through and
// spoil every product below.
void UiGroup::SetAlpha(float alpha) { _alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f); }

UiGroup::State UiGroup::Apply(const State& parent) const
{
    State own{_alpha, _interactable, _blocksPointer};
    if (_ignoreParentGroups) {
        return own;
    }
    return {parent.alpha * own.alpha, parent.interactable && own.interactable, parent.blocksPointer && own.blocksPointer};
}

UiGroup::State UiGroup::Combined(const GameObject& object)
{
    // Collect the groups from the object upwards, stopping after one that ignores those above.
    std::vector<const UiGroup*> groups;
    bool stop = false;
    for (const Transform* t = &object.transform(); t && !stop; t = t->Parent()) {
        const auto onObject = t->gameObject().GetComponents<UiGroup>();
        // Backwards, because a later component counts as nested inside an earlier one on the same
        // object.
        for (auto it = onObject.rbegin(); it != onObject.rend(); ++it) {
            if (!(*it)->Enabled()) {
                continue;
            }
            groups.push_back(*it);
            if ((*it)->_ignoreParentGroups) {
                stop = true;
                break;
            }
        }
    }
    State state;
    // Starts from the neutral default state; two nested alphas of 0.5 end as 0.25.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        state = (*it)->Apply(state);
    }
    return state;
}

void UiGroup::DumpState(nlohmann::json& out) const
{
    out["alpha"] = _alpha;
    out["interactable"] = _interactable;
    out["blocksPointer"] = _blocksPointer;
    out["ignoreParentGroups"] = _ignoreParentGroups;
}

} // namespace engine
