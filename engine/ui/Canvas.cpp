/*
 * Maps a canvas's reference resolution onto the current screen and finds which canvas is the root
 * for an object. Sizes are read from UiScreen on each call and nothing is cached, so a resize
 * needs no notification. RootSpace() bundles the rectangle and scale for layout.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneDump.h"
#include "engine/ui/UiScreen.h"

namespace engine {

void Canvas::SetReferenceResolution(glm::vec2 reference)
{
    // Keeps ScaleFactor() from dividing by zero.
    _reference = {std::max(1.0f, reference.x), std::max(1.0f, reference.y)};
}

float Canvas::ScaleFactor() const
{
    const glm::vec2 screen(UiScreen::Size());
    // A 1080x1920 reference on a 1080x2400 screen gives min(1, 1.25) = 1.
    return std::min(screen.x / _reference.x, screen.y / _reference.y);
}

UiRect Canvas::ScreenRect() const
{
    const glm::vec2 screen(UiScreen::Size());
    if (_fit == CanvasFit::Expand) {
        return {glm::vec2(0.0f), screen};
    }
    const glm::vec2 size = _reference * ScaleFactor();
    // On that screen the canvas runs from (0, 240) to (1080, 2160).
    const glm::vec2 min = (screen - size) * 0.5f;
    return {min, min + size};
}

UiSpace Canvas::RootSpace() const
{
    UiSpace space;
    space.rect = ScreenRect();
    space.canvasScale = ScaleFactor();
    space.pixelScale = glm::vec2(space.canvasScale);
    space.canvas = this;
    return space;
}

// False for a disabled canvas too, since the search passes over it.
bool Canvas::IsRootCanvas() const { return RootCanvasOf(gameObject()) == this; }

Canvas* Canvas::RootCanvasOf(const GameObject& object)
{
    Canvas* root = nullptr;
    for (const Transform* t = &object.transform(); t; t = t->Parent()) {
        // Read in place, by exact type (no class derives from Canvas): this runs for laid-out
        // elements every frame.
        for (const std::unique_ptr<Component>& component : t->gameObject().Components()) {
            if (typeid(*component) != typeid(Canvas)) {
                continue;
            }
            auto* canvas = static_cast<Canvas*>(component.get());
            if (!canvas->IsDestroyRequested() && canvas->Enabled()) {
                // Overwritten on the way up, so the topmost match wins; the break leaves only this
                // object's component loop.
                root = canvas;
                break;
            }
        }
    }
    return root;
}

void Canvas::DumpState(nlohmann::json& out) const
{
    out["sortOrder"] = _sortOrder;
    out["referenceResolution"] = ToJson(_reference);
    out["fit"] = _fit == CanvasFit::Letterbox ? "letterbox" : "expand";
    out["scaleFactor"] = ScaleFactor();
}

} // namespace engine
