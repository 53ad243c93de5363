#include "engine/ui/Image.h"

#include <nlohmann/json.hpp>

namespace engine {

void Image::AppendQuads(DrawList2D& list, const UiSpace& space, float groupAlpha)
{
    Quad2D quad;
    quad.min = space.rect.min;
    quad.max = space.rect.max;
    quad.color = Color();
    quad.color.a *= groupAlpha;
    if (quad.color.a <= 0.0f || space.rect.Width() <= 0.0f || space.rect.Height() <= 0.0f) {
        return;
    }
    if (_sprite && _sprite->texture) {
        const Texture& texture = *_sprite->texture;
        const glm::vec2 size(static_cast<float>(texture.Width()), static_cast<float>(texture.Height()));
        quad.texture = &texture;
        quad.uvMin = glm::vec2(_sprite->rect.x, _sprite->rect.y) / size;
        quad.uvMax = glm::vec2(_sprite->rect.x + _sprite->rect.z, _sprite->rect.y + _sprite->rect.w) / size;
    }
    list.quads.push_back(quad);
}

void Image::DumpState(nlohmann::json& out) const
{
    Graphic::DumpState(out);
    out["sprite"] = _sprite && _sprite->texture ? _sprite->texture->Name() : "";
}

} // namespace engine
