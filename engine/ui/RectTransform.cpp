/*
 * Resolves anchored rectangles into screen space. Place computes one element from its parent's
 * space, and SpaceOf applies it from the root canvas down to the object. Nothing is cached here,
 * so changes to anchors, parents or scale show in the next call.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneDump.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiScreen.h"

namespace engine {

void RectTransform::SetStretch(glm::vec2 insetMin, glm::vec2 insetMax)
{
    _anchorMin = glm::vec2(0.0f);
    _anchorMax = glm::vec2(1.0f);
    _pivot = glm::vec2(0.5f);
    // With stretched anchors the size delta is the (negative) sum of the insets, and the pivot
    // moves by half their difference.
    _sizeDelta = -(insetMin + insetMax);
    // Insets of 10 (min) and 30 (max) in a parent 200 wide give a size delta of -40 and a position
    // of -10: width 160, centre 90, so the element spans 10 to 170.
    _anchoredPosition = (insetMin - insetMax) * 0.5f;
}

// The anchor doubles as the pivot, so a box anchored at the parent's corner with position 0 lies
// inside that corner.
void RectTransform::SetBox(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) { SetBox(anchor, position, size, anchor); }

void RectTransform::SetBox(glm::vec2 anchor, glm::vec2 position, glm::vec2 size, glm::vec2 pivot)
{
    _anchorMin = anchor;
    _anchorMax = anchor;
    _pivot = pivot;
    _sizeDelta = size;
    _anchoredPosition = position;
}

UiSpace RectTransform::Place(const GameObject& object, const UiSpace& parent)
{
    // These defaults fill the parent exactly; they apply when the object has no RectTransform or a
    // disabled one.
    glm::vec2 anchorMin(0.0f), anchorMax(1.0f), pivot(0.5f), sizeDelta(0.0f), anchoredPosition(0.0f);
    if (const auto* rect = object.GetComponent<RectTransform>(); rect && rect->Enabled()) {
        anchorMin = rect->_anchorMin;
        anchorMax = rect->_anchorMax;
        pivot = rect->_pivot;
        sizeDelta = rect->_sizeDelta;
        anchoredPosition = rect->_anchoredPosition;
    }
    const glm::vec2 k = parent.pixelScale;
    const glm::vec2 parentMin = parent.rect.min;
    const glm::vec2 parentSize = parent.rect.Size();
    const glm::vec2 cornerMin = parentMin + parentSize * anchorMin;
    const glm::vec2 cornerMax = parentMin + parentSize * anchorMax;
    glm::vec2 size = (cornerMax - cornerMin) + sizeDelta * k;
    // Insets larger than the parent would otherwise give a negative size.
    size = glm::max(size, glm::vec2(0.0f));
    const glm::vec2 pivotPoint = cornerMin + (cornerMax - cornerMin) * pivot + anchoredPosition * k;

    const glm::vec3 scale3 = object.transform().LocalScale();
    const glm::vec2 scale(scale3.x, scale3.y);
    // Scales about the pivot, which stays put: size 200, pivot 0.5 at point 100 and scale 0.5 give
    // 50 to 150.
    const glm::vec2 min = pivotPoint - size * pivot * scale;
    const glm::vec2 max = min + size * scale;

    UiSpace space = parent;
    // A negative scale swaps the corners, so they are sorted again and the pixel scale takes the
    // absolute value.
    space.rect = {glm::min(min, max), glm::max(min, max)};
    space.pixelScale = k * glm::abs(scale);
    return space;
}

UiSpace RectTransform::SpaceOf(const GameObject& object)
{
    // The chain from the object up to its root canvas (or up to the scene root outside canvases).
    const Canvas* root = Canvas::RootCanvasOf(object);
    std::vector<const GameObject*> chain;
    for (const Transform* t = &object.transform(); t; t = t->Parent()) {
        const GameObject& current = t->gameObject();
        // The root canvas's own object is left out because RootSpace already supplies its space.
        if (root && &root->gameObject() == &current) {
            break;
        }
        chain.push_back(&current);
    }
    UiSpace space;
    if (root) {
        space = root->RootSpace();
    } else {
        space.rect = {glm::vec2(0.0f), glm::vec2(UiScreen::Size())};
    }
    // The chain was gathered from the object upwards, so it is walked backwards: each placement
    // needs its parent's finished space. For the root canvas's own object it is empty, and the
    // root space is returned unchanged.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        space = Place(**it, space);
    }
    return space;
}

RectTransform& RectTransform::Of(GameObject& object)
{
    if (auto* rect = object.GetComponent<RectTransform>()) {
        return *rect;
    }
    return object.AddComponent<RectTransform>();
}

void RectTransform::DumpState(nlohmann::json& out) const
{
    out["anchorMin"] = ToJson(_anchorMin);
    out["anchorMax"] = ToJson(_anchorMax);
    out["pivot"] = ToJson(_pivot);
    out["sizeDelta"] = ToJson(_sizeDelta);
    out["anchoredPosition"] = ToJson(_anchoredPosition);
    const UiRect rect = ScreenRect();
    out["screenRect"] = {rect.min.x, rect.min.y, rect.max.x, rect.max.y};
}

} // namespace engine
