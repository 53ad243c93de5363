#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::Camera;

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Screen::Reset();
        scene = &context.CreateScene();
    }
    void TearDown() override { engine::Screen::Reset(); }

    Camera& MakeCamera(const glm::vec3& position, const glm::vec3& euler = glm::vec3(0.0f))
    {
        engine::GameObject& object = scene->CreateObject("Camera");
        object.transform().SetPosition(position);
        object.transform().SetEulerAngles(euler);
        return object.AddComponent<Camera>();
    }

    test::SceneTestContext context;
    engine::Scene* scene = nullptr;
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Pixels to world and back, for perspective and orthographic cameras, placed and turned, at depths
// from the near plane to far away.
TEST_F(CameraTest, ScreenAndWorldRoundTripAtSeveralDepths)
{
    struct Case {
        const char* name;
        glm::vec3 position;
        glm::vec3 euler;
        bool orthographic;
    };
    const Case cases[] = {
        {"perspective at -10", {0, 0, -10}, {0, 0, 0}, false},
        {"perspective turned", {3, -2, -7}, {10, 30, 5}, false},
        {"orthographic turned", {1, 2, -5}, {0, -20, 15}, true},
    };
    const glm::vec2 pixels[] = {{540, 960}, {0, 0}, {1080, 1920}, {100, 1700}, {901.5f, 33.25f}};
    const float depths[] = {0.3f, 1.0f, 10.0f, 250.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera& camera = MakeCamera(c.position, c.euler);
        camera.orthographic = c.orthographic;
        for (const glm::vec2& pixel : pixels) {
            for (float depth : depths) {
                const glm::vec3 world = camera.ScreenToWorldPoint(pixel.x, pixel.y, depth);
                const glm::vec3 back = camera.WorldToScreenPoint(world);
                ExpectNear(back, glm::vec3(pixel, depth), 2e-3f * std::max(1.0f, depth));
            }
        }
    }
}

// The camera looks along +z at z = 0: +x is on the right of the screen and +y is up.
TEST_F(CameraTest, WorldAxesAppearRightAndUp)
{
    Camera& camera = MakeCamera({0, 0, -10});
    const glm::vec3 centre = camera.WorldToScreenPoint({0, 0, 0});
    ExpectNear(centre, {540, 960, 10}, 1e-3f);
    const glm::vec3 right = camera.WorldToScreenPoint({1, 0, 0});
    const glm::vec3 up = camera.WorldToScreenPoint({0, 1, 0});
    EXPECT_GT(right.x, centre.x + 10.0f);
    EXPECT_NEAR(right.y, centre.y, 1e-3f);
    EXPECT_GT(up.y, centre.y + 10.0f);
    EXPECT_NEAR(up.x, centre.x, 1e-3f);

    // A vertical field of view of 60 degrees at distance 10: the top edge is 10 tan 30 up.
    const glm::vec3 top = camera.ScreenToWorldPoint(540, 1920, 10);
    ExpectNear(top, {0, 10.0f * std::tan(glm::radians(30.0f)), 0}, 1e-4f);
    // The aspect comes from the screen: a wider screen shows more along x.
    engine::Screen::SetSize(1920, 1080);
    EXPECT_NEAR(camera.Aspect(), 1920.0f / 1080.0f, 1e-6f);
}

TEST_F(CameraTest, ScreenPointToRayStartsOnTheNearPlaneThroughThePixel)
{
    Camera& camera = MakeCamera({0, 1, -10}, {0, 15, 0});
    const engine::Ray ray = camera.ScreenPointToRay(200, 1500);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    ExpectNear(camera.WorldToScreenPoint(ray.origin), {200, 1500, camera.nearClipPlane}, 1e-2f);
    // Every point of the ray projects to the same pixel.
    const glm::vec3 far = camera.WorldToScreenPoint(ray.GetPoint(40.0f));
    EXPECT_NEAR(far.x, 200.0f, 1e-2f);
    EXPECT_NEAR(far.y, 1500.0f, 1e-2f);
}

TEST_F(CameraTest, TargetTextureSetsThePixelSpace)
{
    Camera& camera = MakeCamera({0, 0, -10});
    camera.targetTexture = engine::RenderTexture::Create(200, 100);
    EXPECT_EQ(camera.PixelWidth(), 200);
    EXPECT_EQ(camera.PixelHeight(), 100);
    ExpectNear(camera.WorldToScreenPoint({0, 0, 0}), {100, 50, 10}, 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera)
{
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& untagged = MakeCamera({0, 0, 0});
    Camera& first = MakeCamera({0, 0, 0});
    Camera& second = MakeCamera({0, 0, 0});
    first.gameObject().SetTag("MainCamera");
    second.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &second);
    second.gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    (void)untagged;
}

// Scenes count in load order before the cameras' creation order.
TEST_F(CameraTest, MainIsSearchedSceneBySceneInLoadOrder)
{
    engine::Scene& later = context.CreateScene("Later");
    engine::GameObject& early = later.CreateObject("Camera");
    early.SetTag("MainCamera");
    Camera& inLater = early.AddComponent<Camera>();
    Camera& inFirst = MakeCamera({0, 0, 0});
    inFirst.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &inFirst);
    engine::Destroy(inFirst);
    EXPECT_EQ(Camera::Main(), &inLater);
}

TEST_F(CameraTest, CamerasRenderInDepthOrder)
{
    Camera& a = MakeCamera({0, 0, 0});
    Camera& b = MakeCamera({0, 0, 0});
    Camera& c = MakeCamera({0, 0, 0});
    a.depth = 2.0f;
    b.depth = -1.0f;
    c.depth = 2.0f;
    const std::vector<Camera*> expected = {&b, &a, &c};
    EXPECT_EQ(Camera::AllCameras(), expected);
}

TEST_F(CameraTest, RenderWithoutRendererSaysSo)
{
    test::LogCapture log;
    Camera& camera = MakeCamera({0, 0, 0});
    EXPECT_FALSE(camera.Render());
    EXPECT_TRUE(log.Contains("no renderer"));
}

} // namespace
