/*
 * Gives rendering tests a fixture and pixel helpers. A test adds cameras and shapes to `scene`,
 * draws a frame, reads it into a CPU texture and compares single pixels, either at fixed
 * coordinates or where the main camera projects a world point. Start has to succeed before the
 * other fixture helpers are used, because it fills in the `renderer` and `scene` pointers they
 * dereference. Pixel rows count from the bottom of the image, matching the y that
 * WorldToScreenPoint returns.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/platform/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

namespace test {

/// An RGBA8 pixel as bytes, for exact comparisons.
struct Rgba {
    int r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Found by argument-dependent lookup, so it has to stay in the namespace of Rgba for a failed
// EXPECT_EQ to print channel values.
inline std::ostream& operator<<(std::ostream& out, const Rgba& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

inline Rgba PixelAt(const engine::Texture& texture, int x, int y)
{
    const auto& bytes = texture.Pixels();
    // Rows are tightly packed, four bytes a pixel: in a texture 64 wide, pixel (32, 16) starts at
    // byte (16 * 64 + 32) * 4 = 4224. Nothing checks the range, so x and y must lie inside the
    // texture.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.Width()) +
                            static_cast<std::size_t>(x)) * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

inline Rgba PixelAt(const std::shared_ptr<engine::Texture>& texture, int x, int y) { return PixelAt(*texture, x, y); }

/// Each channel within `tolerance` of the expected byte.
inline ::testing::AssertionResult PixelNear(const Rgba& actual, const Rgba& expected, int tolerance = 1)
{
    // The channels are ints, so a difference can go negative before abs instead of wrapping as an
    // unsigned byte would.
    const bool near = std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
                      std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
    if (near) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream text;
    text << "pixel " << actual << " is not within " << tolerance << " of " << expected;
    return ::testing::AssertionFailure() << text.str();
}

/// A real GL ES renderer on SDL's offscreen driver, a headless engine for the scene, and helpers to
/// build a scene looked at by a camera at (0, 0, -10) that looks along +z.
class OffscreenRenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 216;
    static constexpr int kHeight = 384;

    // A derived fixture that needs another drawable size overrides this and calls Start with its
    // own numbers.
    void SetUp() override { Start(kWidth, kHeight); }

    // The ASSERT macros return from this function alone; when SetUp calls it, GoogleTest sees the
    // fatal failure and skips the test body, but still runs TearDown.
    void Start(int width, int height)
    {
        engine::SdlPlatform::Options options;
        options.mode = engine::SdlPlatform::Mode::Offscreen;
        options.width = width;
        options.height = height;
        std::string error;
        ASSERT_TRUE(platform.Init(options, &error)) << error;
        renderer = std::make_unique<engine::Renderer>(&platform);
        ASSERT_TRUE(renderer->Ready()) << renderer->Error();
        scene = &context.CreateScene();
    }

    void TearDown() override
    {
        // The renderer goes first, while the platform whose address it was given still exists.
        renderer.reset();
        engine::Screen::Reset();
    }

    engine::Camera& AddCamera(const glm::vec4& background, const std::string& name = "Main Camera")
    {
        engine::GameObject& object = scene->CreateObject(name);
        object.SetTag("MainCamera");
        object.transform().SetPosition({0, 0, -10});
        engine::Camera& camera = object.AddComponent<engine::Camera>();
        camera.backgroundColor = background;
        return camera;
    }

    engine::GameObject& AddShape(engine::PrimitiveType type, const glm::vec3& position,
                                 std::shared_ptr<engine::Material> material, const std::string& name = "Shape")
    {
        engine::GameObject& object = scene->CreateObject(name);
        object.transform().SetPosition(position);
        object.AddComponent<engine::MeshFilter>(engine::CreatePrimitiveMesh(type));
        object.AddComponent<engine::MeshRenderer>(std::move(material));
        return object;
    }

    static std::shared_ptr<engine::Material> Unlit(const glm::vec4& color)
    {
        return engine::Material::Create(color, false);
    }

    /// Draws a frame (without swapping) and reads the screen back.
    std::shared_ptr<engine::Texture> DrawAndRead()
    {
        renderer->DrawFrame();
        // The starting size is a placeholder: ReadScreen gives the texture the size of the screen.
        auto pixels = std::make_shared<engine::Texture>(1, 1);
        const auto read = renderer->ReadScreen(*pixels);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is
        // recorded and the test carries on.
        EXPECT_TRUE(read.ok) << read.error;
        return pixels;
    }

    /// The pixel where the main camera shows a world point.
    Rgba PixelOf(const std::shared_ptr<engine::Texture>& pixels, const glm::vec3& world) const
    {
        return PixelOf(*pixels, world);
    }
    Rgba PixelOf(const engine::Texture& pixels, const glm::vec3& world) const
    {
        // Needs a main camera, and an image of the size that camera projects to, since the result
        // is used directly as a pixel index.
        const glm::vec3 at = engine::Camera::Main()->WorldToScreenPoint(world);
        return PixelAt(pixels, static_cast<int>(at.x), static_cast<int>(at.y));
    }

    // Members are destroyed in reverse order, so the renderer must stay declared after the
    // platform.
    SceneTestContext context;
    engine::SdlPlatform platform;
    std::unique_ptr<engine::Renderer> renderer;
    engine::Scene* scene = nullptr;
};

} // namespace test
