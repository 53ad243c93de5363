/*
 * Turns a sprite's pixel rectangle into a textured quad in world space. WorldQuad computes the
 * corners and their matching uvs, and WorldBounds boxes those same corners, so the bounds follow
 * the object's rotation and scale.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {

bool SpriteRenderer::WorldQuad(std::array<glm::vec3, 4>& corners, std::array<glm::vec2, 4>& uvs) const
{
    if (!sprite || !sprite->texture) {
        return false;
    }
    const float ppu = sprite->pixelsPerUnit > 0.0f ? sprite->pixelsPerUnit : 100.0f;
    const glm::vec2 size(sprite->rect.z / ppu, sprite->rect.w / ppu);
    // Puts the pivot on the object's origin: a 200x100 rectangle at 100 pixels per unit with pivot
    // (0.5, 0) spans x from -1 to 1 and y from 0 to 1.
    const glm::vec2 min = -sprite->pivot * size;
    const glm::vec2 max = min + size;
    const glm::mat4 world = transform().LocalToWorldMatrix();
    const glm::vec2 local[4] = {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
    for (int i = 0; i < 4; ++i) {
        corners[static_cast<std::size_t>(i)] = glm::vec3(world * glm::vec4(local[i], 0.0f, 1.0f));
    }
    const float w = static_cast<float>(sprite->texture->Width());
    const float h = static_cast<float>(sprite->texture->Height());
    float u0 = sprite->rect.x / w;
    float v0 = sprite->rect.y / h;
    float u1 = (sprite->rect.x + sprite->rect.z) / w;
    float v1 = (sprite->rect.y + sprite->rect.w) / h;
    // Swapping uvs mirrors the image inside an unchanged quad, so a flip moves neither the corners
    // nor the bounds, even with an off-centre pivot.
    if (flipX) {
        std::swap(u0, u1);
    }
    if (flipY) {
        std::swap(v0, v1);
    }
    uvs = {glm::vec2(u0, v0), glm::vec2(u1, v0), glm::vec2(u1, v1), glm::vec2(u0, v1)};
    return true;
}

Bounds SpriteRenderer::WorldBounds() const
{
    std::array<glm::vec3, 4> corners;
    std::array<glm::vec2, 4> uvs;
    if (!WorldQuad(corners, uvs)) {
        return {transform().Position(), glm::vec3(0.0f)};
    }
    glm::vec3 min = corners[0];
    glm::vec3 max = corners[0];
    for (const glm::vec3& c : corners) {
        min = glm::min(min, c);
        max = glm::max(max, c);
    }
    return Bounds::FromMinMax(min, max);
}

} // namespace engine
