#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"

namespace engine {

/// Base of the UI controls the pointer works (buttons, switches, sliders). A control reacts only
/// while it is interactable: its own flag on, the component enabled, its object active, and every
/// enclosing UiGroup interactable. The UI system finds the control under the pointer by walking up
/// from the topmost pointer target, so a control's child graphics (a label on a button) count as
/// the control.
class Selectable : public Component {
public:
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    /// The flag, the component, the object and the enclosing groups together.
    bool IsInteractable() const;

    /// The pointer went down on the control (it is interactable). Position in drawable pixels.
    virtual void OnPointerDown(glm::vec2 position) { (void)position; }
    /// The pointer moved while held after going down on the control.
    virtual void OnPointerDrag(glm::vec2 position) { (void)position; }
    /// The pointer went up after going down on the control (wherever it is now).
    virtual void OnPointerUp(glm::vec2 position) { (void)position; }
    /// The press ended without a release being delivered (the control stopped being interactable).
    virtual void OnPointerCancel() {}
    /// A click: down and up both on the control, or a scripted click. Only while interactable.
    virtual void OnClicked() {}

    void DumpState(nlohmann::json& out) const override;

private:
    bool _interactable = true;
};

} // namespace engine
