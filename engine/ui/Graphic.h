#pragma once

#include <glm/vec4.hpp>

#include "engine/render/DrawList2D.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiSpace.h"

namespace engine {

/// Base of everything a canvas draws (images, labels). A graphic is drawn over its element's
/// rectangle, in hierarchy order, and is a pointer target (hit over its rectangle) unless told not
/// to be. A disabled graphic is neither drawn nor hit.
class Graphic : public Component {
public:
    /// Straight-alpha colour; multiplies the texture.
    glm::vec4 Color() const { return _color; }
    void SetColor(const glm::vec4& color) { _color = color; }
    /// The colour's alpha alone (for fades).
    float Alpha() const { return _color.a; }
    void SetAlpha(float alpha) { _color.a = alpha; }

    /// Whether the hit test sees this graphic.
    bool PointerTarget() const { return _pointerTarget; }
    void SetPointerTarget(bool target) { _pointerTarget = target; }

    /// Appends the graphic's quads for an element laid out in `space`, with the combined alpha of
    /// the groups above (`groupAlpha`) multiplied in. Quads of alpha 0 are left out.
    virtual void AppendQuads(DrawList2D& list, const UiSpace& space, float groupAlpha) = 0;

    void DumpState(nlohmann::json& out) const override;

private:
    glm::vec4 _color{1.0f};
    bool _pointerTarget = true;
};

} // namespace engine
