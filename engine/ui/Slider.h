#pragma once

#include "engine/loop/CallbackList.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// A horizontal slider from its minimum (left) to its maximum (right). Pressing on it sets the
/// value from the pointer's place across the slide area (the slider's own rectangle unless one is
/// given), and dragging follows the pointer while it is held. The optional fill rectangle's anchors
/// are stretched from 0 to the value and the handle's anchors pinned at it.
class Slider : public Selectable {
public:
    float MinValue() const { return _min; }
    float MaxValue() const { return _max; }
    /// Sets the range (a minimum above the maximum runs the slider right to left) and clamps the value.
    void SetRange(float min, float max);
    /// Values snap to whole numbers.
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool whole);

    float Value() const { return _value; }
    /// Clamps (and rounds for whole numbers); OnValueChanged runs when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    /// The value as a fraction of the range, 0 to 1 (0 for an empty range).
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);
    CallbackList<float>& OnValueChanged() { return _onValueChanged; }

    void SetFillRect(Handle<RectTransform> fill);
    void SetHandleRect(Handle<RectTransform> handle);
    void SetSlideArea(Handle<RectTransform> area) { _slideArea = area; }

    /// True between a press on the slider and the release.
    bool IsDragging() const { return _dragging; }

    void OnPointerDown(glm::vec2 position) override;
    void OnPointerDrag(glm::vec2 position) override;
    void OnPointerUp(glm::vec2 position) override;
    void OnPointerCancel() override { _dragging = false; }
    void DumpState(nlohmann::json& out) const override;

private:
    float Constrain(float value) const;
    void SetFromPointer(glm::vec2 position);
    void UpdateVisuals();

    float _min = 0.0f;
    float _max = 1.0f;
    float _value = 0.0f;
    bool _wholeNumbers = false;
    bool _dragging = false;
    Handle<RectTransform> _fill;
    Handle<RectTransform> _handle;
    Handle<RectTransform> _slideArea;
    CallbackList<float> _onValueChanged;
};

} // namespace engine
