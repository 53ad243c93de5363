/*
 * Keeps a slider's value inside its range and moves the fill and handle to match. Pointer input
 * runs through SetFromPointer and SetNormalizedValue to SetValue, where the value is constrained,
 * the anchors are updated and listeners hear of a change. A new range or whole-number setting
 * sends the current value down the same path, so it can notify listeners too.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"

namespace engine {

void Slider::SetRange(float min, float max)
{
    if (!std::isfinite(min) || !std::isfinite(max)) {
        return;
    }
    _min = min;
    _max = max;
    SetValue(_value);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole)
{
    _wholeNumbers = whole;
    SetValue(_value);
}

float Slider::Constrain(float value) const
{
    // NaN would pass through the clamp, so the current value stands in for it.
    if (std::isnan(value)) {
        value = _value;
    }
    // The range may be reversed, but std::clamp needs its bounds in order.
    const float low = std::min(_min, _max);
    const float high = std::max(_min, _max);
    value = std::clamp(value, low, high);
    if (_wholeNumbers) {
        value = std::round(value);
        // Rounding may leave a range with fractional ends; stay inside it.
        if (value < low) value = std::ceil(low);
        if (value > high) value = std::floor(high);
        // No whole number fits: in 0.2 to 0.4, 0.3 goes to 0, 1, then 0 again, and ends at 0.2.
        if (value < low || value > high) value = low;
    }
    return value;
}

void Slider::SetValue(float value)
{
    const float constrained = Constrain(value);
    if (constrained == _value) {
        // An equal value may still sit at a new fraction after a range change.
        UpdateVisuals();
        return;
    }
    _value = constrained;
    UpdateVisuals();
    _onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float value)
{
    _value = Constrain(value);
    UpdateVisuals();
}

float Slider::NormalizedValue() const
{
    if (_max == _min) {
        return 0.0f;
    }
    // This also holds for a reversed range: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
    return std::clamp((_value - _min) / (_max - _min), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized)
{
    if (std::isnan(normalized)) {
        return;
    }
    SetValue(_min + (_max - _min) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::SetFillRect(Handle<RectTransform> fill)
{
    _fill = fill;
    UpdateVisuals();
}

void Slider::SetHandleRect(Handle<RectTransform> handle)
{
    _handle = handle;
    UpdateVisuals();
}

void Slider::UpdateVisuals()
{
    const float n = NormalizedValue();
    if (RectTransform* fill = _fill.Get()) {
        fill->SetAnchors({0.0f, fill->AnchorMin().y}, {n, fill->AnchorMax().y});
    }
    if (RectTransform* handle = _handle.Get()) {
        handle->SetAnchors({n, handle->AnchorMin().y}, {n, handle->AnchorMax().y});
    }
}

void Slider::SetFromPointer(glm::vec2 position)
{
    const RectTransform* area = _slideArea.Get();
    const UiRect rect = area ? area->ScreenRect() : RectTransform::SpaceOf(gameObject()).rect;
    if (rect.Width() <= 0.0f) {
        return;
    }
    // Points beyond either end are clamped by SetNormalizedValue.
    SetNormalizedValue((position.x - rect.min.x) / rect.Width());
}

void Slider::OnPointerDown(glm::vec2 position)
{
    _dragging = true;
    SetFromPointer(position);
}

void Slider::OnPointerDrag(glm::vec2 position)
{
    if (_dragging) {
        SetFromPointer(position);
    }
}

void Slider::OnPointerUp(glm::vec2 position)
{
    if (_dragging) {
        SetFromPointer(position);
    }
    _dragging = false;
}

void Slider::DumpState(nlohmann::json& out) const
{
    Selectable::DumpState(out);
    out["min"] = _min;
    out["max"] = _max;
    out["value"] = _value;
    out["wholeNumbers"] = _wholeNumbers;
}

} // namespace engine
