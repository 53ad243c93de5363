/*
 * Keeps an on/off state and the graphic that shows it in step: both setters that touch them end in
 * UpdateGraphic.
 */
#include "engine/ui/Toggle.h"

#include <nlohmann/json.hpp>

namespace engine {

void Toggle::SetIsOn(bool on)
{
    if (_isOn == on) {
        return;
    }
    // State and graphic are updated before the callbacks run, so a listener already reads the new
    // value.
    SetIsOnWithoutNotify(on);
    _onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on)
{
    _isOn = on;
    UpdateGraphic();
}

void Toggle::SetGraphic(Handle<Graphic> graphic)
{
    _graphic = graphic;
    UpdateGraphic();
}

void Toggle::UpdateGraphic()
{
    if (Graphic* graphic = _graphic.Get()) {
        graphic->SetEnabled(_isOn);
    }
}

void Toggle::DumpState(nlohmann::json& out) const
{
    Selectable::DumpState(out);
    out["isOn"] = _isOn;
}

} // namespace engine
