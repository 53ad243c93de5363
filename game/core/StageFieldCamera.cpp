#include "game/core/StageFieldCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/core/StageFile.h"

namespace PEL::Presenter {

glm::vec2 StageFieldCamera::HalfViewAt(float aspect, float toPlane, float distance)
{
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) {
        aspect = Data::StageField::kHalfWidth / Data::StageField::kHalfHeight;
    }
    const float halfHeight =
        std::max(Data::StageField::kHalfHeight + kHeadroom * 0.5f, Data::StageField::kHalfWidth / aspect);
    const float atDistance = toPlane > 0.0f ? halfHeight * distance / toPlane : halfHeight;
    return {atDistance * aspect, atDistance};
}

void StageFieldCamera::OnCreate() { Fit(); }

void StageFieldCamera::OnUpdate()
{
    if (engine::Camera* camera = gameObject().GetComponent<engine::Camera>(); camera && camera->Aspect() != _fittedAspect) {
        Fit();
    }
}

void StageFieldCamera::Fit()
{
    engine::Camera* camera = gameObject().GetComponent<engine::Camera>();
    if (!camera) {
        return;
    }
    const float aspect = camera->Aspect();
    // Looking at the middle of the field, from this distance along the view axis to the drawing
    // plane z = 0.
    const float distance = std::abs(transform().Position().z);
    if (!(aspect > 0.0f) || !std::isfinite(aspect) || distance <= 0.0f) {
        return;
    }
    // The half height the view needs: the field's and the headroom above it, or more when the
    // field's width would not fit (then the extra height is shared above and below).
    const float halfHeight =
        std::max(Data::StageField::kHalfHeight + kHeadroom * 0.5f, Data::StageField::kHalfWidth / aspect);
    camera->fieldOfView = 2.0f * glm::degrees(std::atan(halfHeight / distance));
    glm::vec3 position = transform().Position();
    position.y = Data::StageField::kCentreY + kHeadroom * 0.5f;
    transform().SetPosition(position);
    _fittedAspect = aspect;
}

} // namespace PEL::Presenter
