#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// A rectangle filled with a sprite (its texture rectangle stretched over the element) tinted by
/// the colour, or with the solid colour when there is no sprite.
class Image : public Graphic {
public:
    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { _sprite = std::move(sprite); }

    void AppendQuads(DrawList2D& list, const UiSpace& space, float groupAlpha) override;
    void DumpState(nlohmann::json& out) const override;

private:
    std::shared_ptr<Sprite> _sprite;
};

} // namespace engine
