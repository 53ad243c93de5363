#pragma once

#include <memory>

#include <glm/vec2.hpp>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// A rectangle filled with a sprite (its texture rectangle stretched over the element) tinted by
/// the colour, or with the solid colour when there is no sprite. Without a sprite it may have
/// rounded corners and a soft drop shadow (both drawn from one small generated texture, so a
/// rounded image costs no extra draw call over a plain one).
class Image : public Graphic {
public:
    /// A soft shadow under the image: moved by `offset` and spread by `blur` (reference pixels),
    /// black at `alpha` times the image's own alpha. A blur of 0 or an alpha of 0: no shadow.
    struct Shadow {
        glm::vec2 offset{0.0f};
        float blur = 0.0f;
        float alpha = 0.0f;
    };

    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { _sprite = std::move(sprite); }

    /// Corner radius in reference pixels (0: square corners); capped at half the shorter side.
    /// Used only without a sprite.
    float CornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float radius) { _cornerRadius = radius > 0.0f ? radius : 0.0f; }
    const Shadow& GetShadow() const { return _shadow; }
    void SetShadow(const Shadow& shadow) { _shadow = shadow; }

    /// The process-wide texture rounded images are cut from: an anti-aliased disc in the left
    /// half, a soft blurred disc (for shadows) in the right half.
    static const std::shared_ptr<Texture>& RoundedTexture();

    void AppendQuads(DrawList2D& list, const UiSpace& space, float groupAlpha) override;
    void DumpState(nlohmann::json& out) const override;

private:
    std::shared_ptr<Sprite> _sprite;
    float _cornerRadius = 0.0f;
    Shadow _shadow;
};

} // namespace engine
