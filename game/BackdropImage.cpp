#include "game/BackdropImage.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace game {

void BackdropImage::OnLateUpdate()
{
    engine::Camera* main = engine::Camera::Main();
    engine::Camera* own = gameObject().GetComponent<engine::Camera>();
    engine::Renderer* renderer = engine::Renderer::Current();
    if (!renderer || !main || !own || main == own || _failed) {
        return;
    }
    // The game's first frame draws the backdrop in place: making the image (its target and the
    // driver's first draws into it) would hold that frame back by more than the image saves.
    if (renderer->FramesDrawn() == 0) {
        return;
    }
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    if (!_image) {
        // No depth: the backdrop's pieces are flat and drawn far to near.
        _image = engine::RenderTexture::Create(width, height, false);
        _image->SetScreenLayout(true);
        own->targetTexture = _image;
        own->clearFlags = engine::Camera::ClearFlags::SolidColor;
        own->cullingMask = 1u << static_cast<unsigned>(_layer);
    } else if (_image->Width() != width || _image->Height() != height) {
        _image->Resize(width, height);
    }
    // The main camera's view, as this frame renders it.
    own->transform().SetPosition(main->transform().Position());
    own->transform().SetRotation(main->transform().Rotation());
    own->fieldOfView = main->fieldOfView;
    own->nearClipPlane = main->nearClipPlane;
    own->farClipPlane = main->farClipPlane;
    own->orthographic = main->orthographic;
    own->orthographicSize = main->orthographicSize;
    own->backgroundColor = main->backgroundColor;
    const glm::mat4 viewProjection = own->ViewProjectionMatrix();
    const bool current = _draws > 0 && viewProjection == _drawnViewProjection &&
                         _image->Gpu().width == width && _image->Gpu().height == height;
    if (current && main->backgroundTexture == _image) {
        return;
    }
    own->Render();
    const bool drawn = _image->Gpu().framebuffer != 0 && _image->Gpu().width == width && _image->Gpu().height == height;
    if (drawn) {
        ++_draws;
        _drawnViewProjection = viewProjection;
    } else {
        // The renderer logged why; the main camera goes on drawing the backdrop itself.
        _failed = true;
    }
    HandOver(drawn);
}

void BackdropImage::OnDestroy() { HandOver(false); }

void BackdropImage::HandOver(bool drawn)
{
    engine::Camera* main = engine::Camera::Main();
    if (!main) {
        return;
    }
    const std::uint32_t bit = 1u << static_cast<unsigned>(_layer);
    if (drawn) {
        main->backgroundTexture = _image;
        main->cullingMask &= ~bit;
    } else if (main->backgroundTexture == _image) {
        main->backgroundTexture = nullptr;
        main->cullingMask |= bit;
    }
}

} // namespace game
