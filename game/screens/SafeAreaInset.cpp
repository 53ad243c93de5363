/*
 * Shifts an edge-anchored element inwards from its authored position by as much as the safe area
 * is inset from the canvas, and recomputes this every late update.
 */
#include "game/screens/SafeAreaInset.h"

#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/ResultLayout.h"

namespace PEL::Presenter {

void SafeAreaInset::OnCreate()
{
    if (const auto* rect = gameObject().GetComponent<engine::RectTransform>()) {
        _designed = rect->AnchoredPosition();
    }
    // Applies the first offset at once; _designed must already be stored, as the offset is added
    // to it.
    OnLateUpdate();
}

void SafeAreaInset::OnLateUpdate()
{
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = engine::Canvas::RootCanvasOf(gameObject());
    if (!rect || !canvas) {
        return;
    }
    const float scale = canvas->ScaleFactor();
    if (scale <= 0.0f) {
        return;
    }
    // How far the safe area lies inside the canvas at each edge, in reference pixels.
    const engine::UiRect safe = ScreenSafeArea();
    const engine::UiRect area = canvas->ScreenRect();
    // Clamped at zero, so a safe area reaching past the canvas never pushes the element outwards.
    const glm::vec2 low = glm::max(safe.min - area.min, glm::vec2(0.0f)) / scale;
    const glm::vec2 high = glm::max(area.max - safe.max, glm::vec2(0.0f)) / scale;
    const glm::vec2 anchor = rect->AnchorMin();
    glm::vec2 offset(0.0f);
    // With the safe area 30 pixels in at both sides and a scale of 2, an anchor at 0 moves by +15,
    // one at 1 by -15, and one between them stays put.
    offset.x = anchor.x <= 0.0f ? low.x : anchor.x >= 1.0f ? -high.x : 0.0f;
    offset.y = anchor.y <= 0.0f ? low.y : anchor.y >= 1.0f ? -high.y : 0.0f;
    rect->SetAnchoredPosition(_designed + offset);
}

} // namespace PEL::Presenter
