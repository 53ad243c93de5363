#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Camera;
class Image;
class RenderTexture;
class Texture;
} // namespace engine

namespace PEL::Presenter {

/// Captures what the camera on its own object sees into a new texture and shows it as a sprite in
/// a UI image: the camera renders once into `renderTexture`, the pixels are read back, corrected
/// from linear to gamma colour when the project renders in linear colour space, and uploaded.
///
/// Each capture makes a new texture and sprite; earlier ones are left to whoever still holds them.
/// Headless runs have nothing to render: the capture is skipped with one log line.
class CreateTexture final : public engine::Component {
public:
    /// Takes the camera of its own object.
    void OnFirstFrame() override;
    void DumpState(nlohmann::json& out) const override;

    /// Captures and shows the result in `testImage`.
    void Create();

    // Scene settings.
    /// What the camera renders into; it keeps it as its target, and it stays the active render
    /// texture, after a capture.
    std::shared_ptr<engine::RenderTexture> renderTexture;
    /// Shows the last capture.
    engine::Handle<engine::Image> testImage;

    /// The last captured picture (null before the first capture).
    std::shared_ptr<engine::Texture> kakunin;
    /// The camera on this object.
    engine::Handle<engine::Camera> mainCamera;

private:
    /// Renders the camera into `rt`, reads it back and corrects its colour; null (logged) when the
    /// pixels cannot be read.
    std::shared_ptr<engine::Texture> CreateTexture2D(const std::shared_ptr<engine::RenderTexture>& rt);

    bool _headlessLogged = false;
};

} // namespace PEL::Presenter
