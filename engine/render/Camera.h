#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Ray.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"

namespace engine {

/// A view of the scene from its object: it looks along the object's forward axis (+z), with the
/// object's up (+y) up on screen and its +x on the right (a left-handed frame on screen; the world
/// is not mirrored). It renders into its target texture, or to the screen without one, every
/// frame while enabled (cameras in depth order, lowest first). Screen positions are pixels of the
/// target (the drawable area of the screen without one), origin at the bottom left. The math
/// works headless.
class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    enum class ClearFlags {
        /// Colour and depth cleared to the background colour.
        SolidColor,
        /// Only depth cleared: draws over what earlier cameras drew.
        Depth,
        /// Nothing cleared.
        Nothing,
    };

    /// Vertical field of view in degrees (perspective).
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    /// Half the view's height in world units (orthographic).
    float orthographicSize = 5.0f;
    ClearFlags clearFlags = ClearFlags::SolidColor;
    /// Gamma-space colour the target is cleared to.
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// Cameras render in increasing depth (equal depths: creation order).
    float depth = 0.0f;
    /// Bit n set: objects on layer n are drawn.
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    /// Renders into this texture instead of the screen (nullptr: the screen).
    std::shared_ptr<RenderTexture> targetTexture;
    /// With SolidColor: once another camera has rendered into it at this camera's pixel size, the
    /// camera starts from a copy of its image (depth cleared) instead of the background colour, so
    /// a backdrop that does not change is drawn once instead of every frame. Not rendered yet, of
    /// another size, this camera's own target, or holding linear light for the screen: the
    /// background colour, as without it.
    std::shared_ptr<RenderTexture> backgroundTexture;

    /// Size of what the camera renders into, in pixels.
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    /// World to camera space (x right, y up, z forward); the transform's scale is ignored.
    glm::mat4 ViewMatrix() const;
    /// Camera space to clip space (OpenGL depth range).
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    /// The world point at pixel (x, y) of the target, `distance` in front of the camera (measured
    /// along its forward axis).
    glm::vec3 ScreenToWorldPoint(float x, float y, float distance) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const { return ScreenToWorldPoint(screen.x, screen.y, screen.z); }
    /// The pixel of a world point (x, y) and its distance in front of the camera (z).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

    /// The camera's placement and lens read once, for many points in a row: the same pixels as
    /// WorldToScreenPoint while the camera, its target and the screen stay as they were.
    class ScreenProjection {
    public:
        glm::vec3 operator()(const glm::vec3& world) const;

    private:
        friend class Camera;
        glm::quat _toLocal{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 _position{0.0f};
        bool _orthographic = false;
        float _height = 1.0f;
        float _tanHalfFov = 1.0f;
        float _aspect = 1.0f;
        float _pixelWidth = 1.0f;
        float _pixelHeight = 1.0f;
    };
    ScreenProjection Projection() const;
    /// The ray from the near plane through pixel (x, y), direction of unit length.
    Ray ScreenPointToRay(float x, float y) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const { return ScreenPointToRay(screen.x, screen.y); }

    /// Renders this camera once, now, into its target (outside the frame's own render too).
    /// False without a renderer (headless).
    bool Render();

    /// The first active and enabled camera whose object is tagged "MainCamera", or nullptr.
    static Camera* Main();
    /// Every active and enabled camera, in render order.
    static std::vector<Camera*> AllCameras();

private:
    float NearPlane() const;
    float FarPlane() const;
    float TanHalfFov() const;
};

} // namespace engine
