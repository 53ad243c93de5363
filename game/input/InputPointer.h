#pragma once

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace PEL::Presenter {

/// Shows a finger sprite at the pointer while it is held. The debug window switches its object on
/// and off with the finger-pointer setting.
class InputPointer final : public engine::Component {
public:
    InputPointer() = default;
    InputPointer(engine::GameObject* pointer, engine::SpriteRenderer* pointerRenderer, float scale)
        : _pointer(pointer), _pointerRenderer(pointerRenderer), _scale(scale)
    {
    }

    /// Takes the main camera, sizes and offsets the sprite's object from `_scale` (the fingertip
    /// sits at the pointer, the finger below and to the right of it), and hides the sprite.
    void OnCreate() override;
    /// Held: moves `_pointer` to the pointer on the plane z = 0, facing like the camera, and shows
    /// the sprite. Released this frame: hides the sprite. Otherwise nothing changes.
    void OnUpdate() override;

    void DumpState(nlohmann::json& out) const override;

    // Scene settings.
    /// The object moved to the pointer's world position (its transform).
    engine::Handle<engine::GameObject> _pointer;
    /// The finger sprite; shown only while the pointer is held.
    engine::Handle<engine::SpriteRenderer> _pointerRenderer;
    /// Size of the sprite in world units.
    float _scale = 1.0f;

private:
    engine::Handle<engine::Camera> _camera;
};

} // namespace PEL::Presenter
