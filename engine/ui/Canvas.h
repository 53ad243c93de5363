#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/UiSpace.h"

namespace engine {

class GameObject;

/// How a canvas fits its reference resolution into the drawable area. Both scale by the limiting
/// dimension (the whole reference stays visible).
enum class CanvasFit {
    /// The canvas is the reference rectangle scaled and centred: bars stay outside it.
    Letterbox,
    /// The canvas covers the whole drawable area; its longer side holds more than the reference.
    Expand,
};

/// The root of a UI tree. Lays the reference resolution (1080x1920 by default) out in the drawable
/// area of UiScreen, scaled by min(width / reference width, height / reference height). Canvases
/// are drawn and hit in sort order (higher on top; ties: scene order, then creation order). A
/// canvas under another canvas is not a root: it is laid out as a plain element of its parent's
/// tree.
class Canvas final : public Component {
public:
    static constexpr glm::vec2 kReferenceResolution{1080.0f, 1920.0f};

    glm::vec2 ReferenceResolution() const { return _reference; }
    /// Components below 1 are taken as 1.
    void SetReferenceResolution(glm::vec2 reference);
    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }
    CanvasFit Fit() const { return _fit; }
    void SetFit(CanvasFit fit) { _fit = fit; }

    /// Drawable pixels per reference pixel for the current screen size (0 on an empty screen).
    float ScaleFactor() const;
    /// The canvas rectangle in drawable pixels.
    UiRect ScreenRect() const;
    /// The layout space the canvas's children are placed in.
    UiSpace RootSpace() const;

    /// True when no ancestor object holds an enabled canvas.
    bool IsRootCanvas() const;
    /// The root canvas an object belongs to (its own or the topmost enabled one above it), or nullptr.
    static Canvas* RootCanvasOf(const GameObject& object);

    void DumpState(nlohmann::json& out) const override;

private:
    glm::vec2 _reference = kReferenceResolution;
    int _sortOrder = 0;
    CanvasFit _fit = CanvasFit::Letterbox;
};

} // namespace engine
