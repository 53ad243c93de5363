#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"

namespace PEL::Presenter {

/// On the game camera: keeps the whole stage field (10.8 x 19.2 world units at the drawing plane)
/// in view whatever the shape of the screen, with headroom above it. A screen taller than 9:16
/// (most phones) shows more above and below, a wider one more at the sides; nothing of the field
/// is ever cut off.
class StageFieldCamera final : public engine::Component {
public:
    /// World units shown above the field: a character that starts near the top raises its hands
    /// 2.6 above its soles, and the stage title and the countdown stand in this band.
    static constexpr float kHeadroom = 1.6f;

    /// Half the width and height the view covers `distance` in front of a camera that stands
    /// `toPlane` in front of the drawing plane, on a screen of `aspect` (width / height), as Fit
    /// frames it: what the backdrop and the lava must cover.
    static glm::vec2 HalfViewAt(float aspect, float toPlane, float distance);

    /// Fits the view at once, so the first frame's screen-to-world conversion is already right.
    void OnCreate() override;
    /// Fits the view again when the screen changed shape (a resized window, a turned device).
    void OnUpdate() override;

private:
    void Fit();
    float _fittedAspect = 0.0f;
};

} // namespace PEL::Presenter
