#include "game/drawing/WeaponPresenter.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/render/Bounds.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/drawing/CreateDrawMesh.h"
#include "game/drawing/CreateTexture.h"

namespace PEL::Presenter {

void WeaponPresenter::OnCreate()
{
    CreateDrawMesh* drawer = _createDrawMesh.Get();
    if (!drawer) {
        engine::Log::Error("WeaponPresenter on \"" + gameObject().Path() + "\": no drawer set; nothing will be captured");
        return;
    }
    // A handle, not this: the drawer may outlive the presenter.
    const engine::Handle<WeaponPresenter> self(*this);
    drawer->SetCallbackFinish([self] {
        if (WeaponPresenter* presenter = self.Get()) {
            presenter->FinishDraw();
        }
    });
}

void WeaponPresenter::FinishDraw()
{
    engine::Log::Info("FinishDraw");

    // Whatever an earlier capture left here goes at the end of the frame.
    std::vector<engine::Transform*> children = transform().Children();
    for (engine::Transform* child : children) {
        engine::Destroy(child->gameObject());
    }
    transform().SetPosition(glm::vec3(0.0f));
    transform().SetEulerAngles(glm::vec3(0.0f));

    CreateDrawMesh* drawer = _createDrawMesh.Get();
    engine::GameObject* drawn = drawer ? drawer->MeshObject() : nullptr;
    engine::MeshRenderer* renderer = drawn ? drawn->GetComponent<engine::MeshRenderer>() : nullptr;
    engine::GameObject* camera = _transRenderTextureCamera.Get();
    if (!renderer || !camera) {
        engine::Log::Error("WeaponPresenter on \"" + gameObject().Path() + "\": " +
                           (!renderer ? "the drawer has no drawn object with a mesh renderer"
                                      : "no render-texture camera set") +
                           "; nothing was captured");
        return;
    }
    const glm::vec3 center = renderer->WorldBounds().center;
    // Two decimals with a point, whatever the locale ("%.2f" of the C locale the game runs in).
    char line[128];
    std::snprintf(line, sizeof line, "center=(%.2f, %.2f, %.2f)", static_cast<double>(center.x),
                  static_cast<double>(center.y), static_cast<double>(center.z));
    engine::Log::Info(line);

    // Centre the drawing on this object, then put this object in front of the camera.
    transform().SetPosition(center);
    drawn->transform().SetParent(&transform(), true);
    transform().SetParent(&camera->transform(), true);
    transform().SetLocalPosition({0.0f, 0.0f, kCaptureDistance});

    if (CreateTexture* capture = _createTexture.Get()) {
        capture->Create();
    } else {
        engine::Log::Error("WeaponPresenter on \"" + gameObject().Path() + "\": no capture component set");
    }
}

} // namespace PEL::Presenter
