/*
 * Takes a picture through the camera on the component's own object and puts it into a UI image.
 * Create() first makes sure there is a renderer, a camera and a render texture; CreateTexture2D()
 * relies on those checks, renders, reads the pixels back and corrects their colour. The finished
 * texture is then wrapped in a sprite. `kakunin` is replaced only after a capture succeeds, so a
 * failed one leaves the earlier picture and sprite in place.
 */
#include "game/drawing/CreateTexture.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"

namespace PEL::Presenter {

void CreateTexture::OnFirstFrame() { mainCamera = gameObject().GetComponent<engine::Camera>(); }

void CreateTexture::Create()
{
    if (!engine::Renderer::Current()) {
        // The flag belongs to this component, so repeated captures log the line once per object.
        if (!_headlessLogged) {
            _headlessLogged = true;
            engine::Log::Info("CreateTexture: no renderer (headless), the capture is skipped");
        }
        return;
    }
    // A capture asked for before the first frame still finds the camera.
    if (!mainCamera) {
        mainCamera = gameObject().GetComponent<engine::Camera>();
    }
    if (!mainCamera || !renderTexture) {
        engine::Log::Error("CreateTexture on \"" + gameObject().Path() + "\": " +
                           (!mainCamera ? "no camera on this object" : "no render texture set") +
                           "; nothing was captured");
        return;
    }
    // A null result has already been logged with its cause, so the caller just stops.
    std::shared_ptr<engine::Texture> captured = CreateTexture2D(renderTexture);
    if (!captured) {
        return;
    }
    kakunin = std::move(captured);
    auto sprite = engine::Sprite::Create(kakunin, glm::vec2(0.0f));
    // The sprite covers the whole texture: a 512 by 512 capture gets the rect {0, 0, 512, 512}.
    sprite->rect = {0.0f, 0.0f, static_cast<float>(kakunin->Width()), static_cast<float>(kakunin->Height())};
    if (engine::Image* image = testImage.Get()) {
        image->SetSprite(std::move(sprite));
    }
}

std::shared_ptr<engine::Texture> CreateTexture::CreateTexture2D(const std::shared_ptr<engine::RenderTexture>& rt)
{
    // RGBA8 in sRGB storage, without mipmaps: what every texture of the engine is.
    auto texture = std::make_shared<engine::Texture>(rt->Width(), rt->Height());
    texture->SetName("kakunin");

    engine::Camera& camera = *mainCamera;
    camera.targetTexture = rt;
    camera.Render();

    // ReadPixels is given no source, so the texture to read from has to be made active first.
    engine::RenderTexture::SetActive(rt);
    std::string error;
    if (!texture->ReadPixels({0, 0, rt->Width(), rt->Height()}, 0, 0, &error)) {
        engine::Log::Error("CreateTexture on \"" + gameObject().Path() + "\": the capture failed: " + error);
        return nullptr;
    }

    // A linear project's render texture holds linear light; the UI shows sRGB.
    if (engine::RenderSettings::ActiveColorSpace() == engine::ColorSpace::Linear) {
        std::vector<glm::vec4> colors = texture->GetPixels();
        // Only the three colour channels are converted; alpha is not light and stays as it was
        // read.
        for (glm::vec4& c : colors) {
            c = {engine::LinearToGammaSpace(c.r), engine::LinearToGammaSpace(c.g), engine::LinearToGammaSpace(c.b), c.a};
        }
        (void)texture->SetPixels(colors);
    }
    // Comes after the colour correction, so that the corrected pixels are the ones uploaded.
    texture->Apply();
    return texture;
}

void CreateTexture::DumpState(nlohmann::json& out) const
{
    out["captured"] = kakunin != nullptr;
    if (kakunin) {
        out["width"] = kakunin->Width();
        out["height"] = kakunin->Height();
    }
}

} // namespace PEL::Presenter
