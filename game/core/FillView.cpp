/*
 * Scales a backdrop to cover the main camera's view, working again only when the screen's aspect
 * changes. A camera that moves while the aspect stays the same does not trigger a new fit.
 */
#include "game/core/FillView.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/core/StageFieldCamera.h"

namespace PEL::Presenter {

void FillView::Fit()
{
    const float aspect = static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
    const engine::Camera* camera = engine::Camera::Main();
    // Without a camera the aspect is not recorded, so the next update tries again.
    if (aspect == _aspect || !camera) {
        return;
    }
    _aspect = aspect;
    const float cameraZ = camera->transform().Position().z;
    const float distance = transform().Position().z - cameraZ;
    // The view's centre may stand above the piece's (the headroom): cover that too, with a little
    // to spare.
    const glm::vec2 view = StageFieldCamera::HalfViewAt(aspect, -cameraZ, distance);
    const float offset = std::abs(camera->transform().Position().y - transform().Position().y);
    // Never below 1, so a piece is not shrunk: a half view of 6 over a half width of 5 gives 6 *
    // 1.05 / 5 = 1.26.
    const float sx = std::max(1.0f, view.x * 1.05f / _halfWidth);
    const float sy = _stretchHeight ? std::max(1.0f, (view.y + offset) * 1.05f / _halfHeight) : 1.0f;
    transform().SetLocalScale({sx, sy, 1.0f});
}

} // namespace PEL::Presenter
