/*
 * Turns an object's placement and the lens fields into matrices, pixel and world conversions and
 * rays, and finds the main camera and the render order. The lens math reads NearPlane(),
 * FarPlane() and TanHalfFov() instead of the raw fields, so matrices, points and rays agree even
 * when a field holds an unusable value. Transform, target and screen size are read anew on each
 * call; Projection() copies them once for a batch of points. The constructor and destructor keep a
 * shared list of cameras, which Main() and AllCameras() filter by scene and state each time they
 * are asked.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {

int Camera::PixelWidth() const { return targetTexture ? targetTexture->Width() : Screen::Width(); }
int Camera::PixelHeight() const { return targetTexture ? targetTexture->Height() : Screen::Height(); }

float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

float Camera::NearPlane() const { return std::max(nearClipPlane, 1e-4f); }
// Keeps the far plane beyond the near one, since the projection divides by their difference: with
// near 0.3 the far plane is at least 0.3004.
float Camera::FarPlane() const { return std::max(farClipPlane, NearPlane() * 1.001f + 1e-4f); }

float Camera::TanHalfFov() const
{
    // The limits keep the tangent above zero, as it is a divisor in the projection, and short of
    // 180 degrees, where it has no finite value. 60 degrees gives tan(30°), about 0.577.
    const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    return std::tan(glm::radians(fov) * 0.5f);
}

glm::mat4 Camera::ViewMatrix() const
{
    // Only position and unit rotation go in, so a scaled object does not stretch the view.
    const glm::mat4 placement =
        glm::translate(glm::mat4(1.0f), transform().Position()) * glm::mat4_cast(glm::normalize(transform().Rotation()));
    return glm::inverse(placement);
}

glm::mat4 Camera::ProjectionMatrix() const
{
    const float aspect = Aspect();
    if (orthographic) {
        const float h = std::max(orthographicSize, 1e-4f);
        return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, NearPlane(), FarPlane());
    }
    // Going back through the tangent gives the clamped angle in radians, so the matrix uses the
    // same lens as ScreenToWorldPoint and the projection object.
    const float fov = 2.0f * std::atan(TanHalfFov());
    return glm::perspectiveLH_NO(fov, aspect, NearPlane(), FarPlane());
}

glm::vec3 Camera::ScreenToWorldPoint(float x, float y, float distance) const
{
    // Pixels 0 to width become -1 to 1: x = 600 on a width of 800 gives 0.5.
    const float ndcX = 2.0f * x / static_cast<float>(PixelWidth()) - 1.0f;
    const float ndcY = 2.0f * y / static_cast<float>(PixelHeight()) - 1.0f;
    glm::vec3 local;
    if (orthographic) {
        const float h = std::max(orthographicSize, 1e-4f);
        local = {ndcX * h * Aspect(), ndcY * h, distance};
    } else {
        const float t = TanHalfFov();
        // The visible half height grows with distance. On an 800x600 target at 60 degrees, the
        // right edge at distance 10 lies 0.577 * 1.333 * 10, about 7.7 units, to the side.
        local = {ndcX * t * Aspect() * distance, ndcY * t * distance, distance};
    }
    return transform().Position() + glm::normalize(transform().Rotation()) * local;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const { return Projection()(world); }

Camera::ScreenProjection Camera::Projection() const
{
    ScreenProjection projection;
    // The inverse rotation takes world offsets into camera space; the transform's scale is left
    // out here as in ViewMatrix().
    projection._toLocal = glm::inverse(glm::normalize(transform().Rotation()));
    projection._position = transform().Position();
    projection._orthographic = orthographic;
    projection._height = std::max(orthographicSize, 1e-4f);
    projection._tanHalfFov = TanHalfFov();
    projection._aspect = Aspect();
    projection._pixelWidth = static_cast<float>(PixelWidth());
    projection._pixelHeight = static_cast<float>(PixelHeight());
    return projection;
}

// Runs the steps of ScreenToWorldPoint backwards, so feeding the result back into it gives the
// world point again, within rounding.
glm::vec3 Camera::ScreenProjection::operator()(const glm::vec3& world) const
{
    const glm::vec3 local = _toLocal * (world - _position);
    glm::vec2 ndc;
    if (_orthographic) {
        ndc = {local.x / (_height * _aspect), local.y / _height};
    } else {
        // A point in the camera's own plane has no pixel; keep the division finite.
        float z = local.z;
        if (std::abs(z) < 1e-6f) {
            z = z < 0.0f ? -1e-6f : 1e-6f;
        }
        ndc = {local.x / (z * _tanHalfFov * _aspect), local.y / (z * _tanHalfFov)};
    }
    // The z returned is the true depth, not the value nudged for the division. It is negative
    // behind the camera, where perspective also mirrors x and y through the centre, so callers
    // must check z before using the pixel.
    return {(ndc.x + 1.0f) * 0.5f * _pixelWidth, (ndc.y + 1.0f) * 0.5f * _pixelHeight, local.z};
}

Ray Camera::ScreenPointToRay(float x, float y) const
{
    const glm::vec3 nearPoint = ScreenToWorldPoint(x, y, NearPlane());
    glm::vec3 direction;
    if (orthographic) {
        // Orthographic rays are all parallel to the forward axis; only their starting points
        // differ by pixel.
        direction = glm::normalize(transform().Rotation()) * glm::vec3(0.0f, 0.0f, 1.0f);
    } else {
        direction = glm::normalize(nearPoint - transform().Position());
    }
    return {nearPoint, direction};
}

bool Camera::Render()
{
    Renderer* renderer = Renderer::Current();
    if (!renderer) {
        Log::Warning("Camera::Render: no renderer (headless run); camera \"" + gameObject().Name() +
                     "\" draws nothing");
        return false;
    }
    // Past this point the result is true whatever was drawn: it reports that there was a renderer,
    // not that anything became visible.
    renderer->RenderCamera(*this);
    return true;
}

namespace {

/// Every camera that exists, in no order. Searching the scenes for cameras means a dynamic_cast of
/// every component, and the main camera is asked for several times a frame (pointer input, the
/// drawer, the renderer): with some 500 components that was most of a replayed stroke's frame.
std::vector<Camera*>& Existing()
{
    // Holds plain pointers and owns nothing. It is created on first use, so it is ready whenever
    // the first camera is constructed.
    static std::vector<Camera*> cameras;
    return cameras;
}

/// The live cameras of the current scenes in the order a search of the scenes gives (scene load
/// order, then creation order), as FindAll<Camera>() returns them.
std::vector<Camera*> LiveCameras()
{
    std::vector<Camera*> cameras;
    SceneManager* scenes = SceneManager::Current();
    if (!scenes) {
        return cameras;
    }
    const std::vector<Scene*> loaded = scenes->LoadedScenes();
    std::vector<std::pair<std::pair<std::size_t, std::uint64_t>, Camera*>> found;
    for (Camera* camera : Existing()) {
        // A camera is listed from its constructor on, attached or not, so attachment is tested
        // before its object is used.
        if (!camera->IsAttached() || camera->IsDestroyRequested() || !camera->IsActiveAndEnabled()) {
            continue;
        }
        const auto at = std::find(loaded.begin(), loaded.end(), &camera->gameObject().GetScene());
        if (at == loaded.end()) {
            continue;
        }
        // The key is scene position, then creation index: (0, 7) comes before (1, 2). The sort
        // below compares the key alone, never the pointers.
        found.push_back({{static_cast<std::size_t>(at - loaded.begin()), camera->CreationIndex()}, camera});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : found) {
        cameras.push_back(entry.second);
    }
    return cameras;
}

} // namespace

Camera::Camera() { Existing().push_back(this); }

// Without this the list would keep a dangling pointer that the next search would follow.
Camera::~Camera() { std::erase(Existing(), this); }

Camera* Camera::Main()
{
    // The first tagged camera in LiveCameras' order, found without building and sorting the list
    // (this is asked for several times a frame).
    SceneManager* scenes = SceneManager::Current();
    if (!scenes) {
        return nullptr;
    }
    Camera* main = nullptr;
    std::pair<std::size_t, std::uint64_t> mainKey;
    for (Camera* camera : Existing()) {
        // These tests and the key below must stay in step with LiveCameras(), or the main camera
        // would no longer be the first tagged one in that order.
        if (!camera->IsAttached() || camera->IsDestroyRequested() || !camera->gameObject().CompareTag("MainCamera") ||
            !camera->IsActiveAndEnabled()) {
            continue;
        }
        const std::optional<std::size_t> at = scenes->LoadedIndexOf(camera->gameObject().GetScene());
        if (!at) {
            continue;
        }
        const std::pair<std::size_t, std::uint64_t> key{*at, camera->CreationIndex()};
        // The null test is needed for the first match: mainKey starts as (0, 0), and no key is
        // smaller than that.
        if (!main || key < mainKey) {
            main = camera;
            mainKey = key;
        }
    }
    return main;
}

std::vector<Camera*> Camera::AllCameras()
{
    std::vector<Camera*> cameras = LiveCameras();
    // A stable sort keeps LiveCameras' order among equal depths: depths 0, -1, 0 render as the
    // second, first, then third camera.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

} // namespace engine
