#pragma once

#include "engine/loop/CallbackList.h"
#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// An on/off switch: a click flips it. Its optional graphic (a check mark, a lit knob) is enabled
/// exactly while it is on.
class Toggle : public Selectable {
public:
    bool IsOn() const { return _isOn; }
    /// Sets the state; OnValueChanged runs when it changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    CallbackList<bool>& OnValueChanged() { return _onValueChanged; }

    void SetGraphic(Handle<Graphic> graphic);
    Handle<Graphic> GetGraphic() const { return _graphic; }

    void OnClicked() override { SetIsOn(!_isOn); }
    void DumpState(nlohmann::json& out) const override;

private:
    void UpdateGraphic();

    bool _isOn = false;
    Handle<Graphic> _graphic;
    CallbackList<bool> _onValueChanged;
};

} // namespace engine
