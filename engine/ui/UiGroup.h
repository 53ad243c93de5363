#pragma once

#include "engine/scene/Component.h"

namespace engine {

class GameObject;

/// Settings shared by a UI subtree (a fading overlay, a dialog): an alpha that multiplies every
/// graphic below, whether the selectables below may be used, and whether the subtree takes part
/// in the hit test. Nested groups combine: alphas multiply, the flags are AND-ed, unless a group
/// ignores the groups above it. Alpha never affects the hit test.
class UiGroup : public Component {
public:
    /// What the groups on an object's way to the root amount to.
    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksPointer = true;
    };

    /// 0 to 1 (clamped); for fades.
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha);
    /// False: buttons, switches and sliders below do nothing (they are still hit).
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    /// False: the subtree is invisible to the hit test (the pointer goes through it).
    bool BlocksPointer() const { return _blocksPointer; }
    void SetBlocksPointer(bool blocks) { _blocksPointer = blocks; }
    /// True: the groups above this one do not apply to its subtree.
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { _ignoreParentGroups = ignore; }

    /// `parent` (what the groups above amount to) combined with this group.
    State Apply(const State& parent) const;
    /// The combined state of every enabled group on the object and above it.
    static State Combined(const GameObject& object);

    void DumpState(nlohmann::json& out) const override;

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksPointer = true;
    bool _ignoreParentGroups = false;
};

} // namespace engine
