#include "game/input/InputPointer.h"

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/loop/Engine.h"
#include "engine/scene/Transform.h"

namespace PEL::Presenter {

namespace {

/// The rotation whose forward axis is `forward` and whose up axis is as close to world up as it
/// can be; a forward along world up keeps the shortest turn from +z instead.
glm::quat LookRotation(const glm::vec3& forward)
{
    const float length = glm::length(forward);
    if (!(length > 1e-6f)) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    const glm::vec3 f = forward / length;
    const glm::vec3 worldUp(0.0f, 1.0f, 0.0f);
    glm::vec3 right = glm::cross(worldUp, f);
    if (glm::length(right) < 1e-6f) {
        return glm::rotation(glm::vec3(0.0f, 0.0f, 1.0f), f);
    }
    right = glm::normalize(right);
    const glm::vec3 up = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, up, f)));
}

} // namespace

void InputPointer::OnCreate()
{
    _camera = engine::Camera::Main();
    if (engine::SpriteRenderer* renderer = _pointerRenderer.Get()) {
        const float s = _scale;
        engine::Transform& sprite = renderer->transform();
        sprite.SetLocalScale({s, s, 1.0f});
        sprite.SetLocalPosition({0.75f * s, -1.5f * s, 1.0f});
        renderer->SetEnabled(false);
    }
}

void InputPointer::OnUpdate()
{
    const engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) {
        return;
    }
    const engine::PointerState& pointer = engine->Pointer();
    if (pointer.held) {
        // Without the camera of the scene's start there is no plane to put the finger on.
        const engine::Camera* camera = _camera.Get();
        if (!camera) {
            return;
        }
        if (engine::GameObject* object = _pointer.Get()) {
            const engine::Transform& view = camera->transform();
            // A depth of minus the camera's z reaches the drawing plane z = 0 for a camera that
            // looks along +z.
            const glm::vec3 world = camera->ScreenToWorldPoint(pointer.position.x, pointer.position.y, -view.Position().z);
            object->transform().SetPositionAndRotation(world, LookRotation(view.Forward()));
        }
        if (engine::SpriteRenderer* renderer = _pointerRenderer.Get()) {
            renderer->SetEnabled(true);
        }
    } else if (pointer.released) {
        if (engine::SpriteRenderer* renderer = _pointerRenderer.Get()) {
            renderer->SetEnabled(false);
        }
    }
}

void InputPointer::DumpState(nlohmann::json& out) const
{
    out["_scale"] = _scale;
    const engine::SpriteRenderer* renderer = _pointerRenderer.Get();
    out["fingerShown"] = renderer != nullptr && renderer->Enabled();
}

} // namespace PEL::Presenter
