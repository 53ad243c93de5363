/*
 * Drops an image to zero scale, then leaves a tween to bounce it to full size.
 */
#include "game/screens/ImagePopIn.h"

#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"

namespace Util {

void PopIn(engine::Transform& image)
{
    image.SetLocalScale({0.0f, 0.0f, 0.0f});
    engine::Tween::LocalScale(image, 1.0f, 0.5).SetEase(engine::Ease::OutBounce);
}

} // namespace Util
