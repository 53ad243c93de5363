#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/UiSpace.h"

namespace engine {

class GameObject;

/// The placement of a UI element inside its parent's rectangle (the canvas at the root), in
/// reference pixels:
/// - the anchors (min, max) are fractions of the parent rectangle; equal anchors pin a point,
///   different ones stretch with the parent;
/// - the size is the anchors' span plus `sizeDelta`;
/// - the pivot (fractions of the element's own rectangle) sits at the anchor point (the pivot's
///   place between the anchors) plus `anchoredPosition`;
/// - the object's transform scale (x, y) then scales the rectangle about the pivot, and the
///   element's children with it. Rotations are not applied to UI.
/// An object in a UI tree without a RectTransform fills its parent (stretched anchors, no offsets).
/// Defaults: anchors and pivot at the centre, 100x100.
class RectTransform : public Component {
public:
    glm::vec2 AnchorMin() const { return _anchorMin; }
    glm::vec2 AnchorMax() const { return _anchorMax; }
    glm::vec2 Pivot() const { return _pivot; }
    glm::vec2 SizeDelta() const { return _sizeDelta; }
    glm::vec2 AnchoredPosition() const { return _anchoredPosition; }
    void SetAnchorMin(glm::vec2 anchor) { _anchorMin = anchor; }
    void SetAnchorMax(glm::vec2 anchor) { _anchorMax = anchor; }
    void SetAnchors(glm::vec2 min, glm::vec2 max)
    {
        _anchorMin = min;
        _anchorMax = max;
    }
    void SetPivot(glm::vec2 pivot) { _pivot = pivot; }
    void SetSizeDelta(glm::vec2 size) { _sizeDelta = size; }
    void SetAnchoredPosition(glm::vec2 position) { _anchoredPosition = position; }

    /// Fills the parent, inset by (left, bottom) and (right, top) reference pixels.
    void SetStretch(glm::vec2 insetMin = glm::vec2(0.0f), glm::vec2 insetMax = glm::vec2(0.0f));
    /// A fixed-size box whose pivot (default: the anchor itself) sits at `anchor` of the parent
    /// plus `position`.
    void SetBox(glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
    void SetBox(glm::vec2 anchor, glm::vec2 position, glm::vec2 size, glm::vec2 pivot);

    /// The element's layout space now: rectangle in drawable pixels and pixel scale.
    UiSpace Space() const { return SpaceOf(gameObject()); }
    UiRect ScreenRect() const { return Space().rect; }

    /// Places `object` inside `parent` (one level: its RectTransform, or a stretch without one).
    /// Negative sizes are taken as 0.
    static UiSpace Place(const GameObject& object, const UiSpace& parent);
    /// The layout space of any object: from its root canvas down to it. Outside any canvas the
    /// screen is the parent, at scale 1.
    static UiSpace SpaceOf(const GameObject& object);
    /// The object's RectTransform, added if it has none.
    static RectTransform& Of(GameObject& object);

    void DumpState(nlohmann::json& out) const override;

private:
    glm::vec2 _anchorMin{0.5f};
    glm::vec2 _anchorMax{0.5f};
    glm::vec2 _pivot{0.5f};
    glm::vec2 _sizeDelta{100.0f};
    glm::vec2 _anchoredPosition{0.0f};
};

} // namespace engine
