#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Transform;
}

namespace PEL::Presenter {

class CreateDrawMesh;
class CreateTexture;

/// Takes the finished drawing out of the stage and captures it: on the drawer's finish callback
/// the drawn object is centred on this object, this object is put 10 units in front of the
/// render-texture camera, and the camera's capture component takes the picture.
///
/// It stores its handler as the drawer's (single) finish callback when it is created, replacing
/// the stage loop's if that came first: a scene holding this presenter does not go to Playing on
/// the stroke's release.
class WeaponPresenter final : public engine::Component {
public:
    /// Distance of the drawing's centre in front of the render-texture camera.
    static constexpr float kCaptureDistance = 10.0f;

    /// Stores FinishDraw as the drawer's finish callback.
    void OnCreate() override;

    // Scene settings.
    engine::Handle<CreateDrawMesh> _createDrawMesh;
    engine::Handle<engine::GameObject> _transRenderTextureCamera;
    engine::Handle<CreateTexture> _createTexture;

private:
    /// The drawer's finish callback: log, move the drawing in front of the camera, capture.
    void FinishDraw();
};

} // namespace PEL::Presenter
