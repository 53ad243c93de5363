#pragma once

#include <memory>

#include <glm/mat4x4.hpp>

#include "engine/scene/Component.h"

namespace engine {
class RenderTexture;
}

namespace game {

/// On the camera that draws the backdrop (the sky and the ridges, on their own layer) into an
/// image at the screen's size. It follows the main camera's placement and lens and draws the image
/// again only when what it shows changed (a resized window, a moved or refitted camera); the main
/// camera then starts each frame from a copy of the image and leaves the backdrop's layer out. The
/// backdrop never moves by itself, so nothing a player sees changes, and the frame no longer
/// shades the sky and two ridges at every pixel. Without a renderer (headless) it does nothing,
/// and if the image cannot be drawn the main camera draws the backdrop itself, as before.
class BackdropImage final : public engine::Component {
public:
    explicit BackdropImage(int layer) : _layer(layer) {}

    /// After the camera and the backdrop pieces fitted this frame's screen: draws the image if it
    /// is out of date, before the frame is rendered.
    void OnLateUpdate() override;
    void OnDestroy() override;

    /// Times the image was drawn.
    int Draws() const { return _draws; }

private:
    void HandOver(bool drawn);

    int _layer;
    std::shared_ptr<engine::RenderTexture> _image;
    glm::mat4 _drawnViewProjection{0.0f};
    int _draws = 0;
    bool _failed = false;
};

} // namespace game
