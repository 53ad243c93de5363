#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/input/ScriptedPointerSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "game/input/FingerSprite.h"
#include "game/input/InputPointer.h"
#include "tests/game/input/InputTestScene.h"
#include "tests/support/TestSupport.h"

namespace {

using inputtest::Down;
using inputtest::Held;
using inputtest::Up;

/// A main camera 10 in front of the drawing plane, a finger object with its sprite as a child,
/// and the pointer component driving them.
class InputPointerTest : public ::testing::Test {
protected:
    InputPointerTest()
    {
        engine::Scene& scene = context.CreateScene("Game");
        engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
        cameraObject.SetTag("MainCamera");
        cameraObject.transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera = &cameraObject.AddComponent<engine::Camera>();
        finger = &scene.CreateObject("Finger");
        engine::GameObject& sprite = scene.CreateObject("Sprite", &finger->transform());
        renderer = &sprite.AddComponent<engine::SpriteRenderer>();
        scene.CreateObject("InputPointer").AddComponent<PEL::Presenter::InputPointer>(finger, renderer, 2.0f);
    }
    ~InputPointerTest() override { context.engine.SetPointerSource(nullptr); }

    void Play(std::vector<engine::ReplayEvent> events)
    {
        pointer.emplace(std::move(events));
        context.engine.SetPointerSource(&*pointer);
    }

    test::SceneTestContext context;
    std::optional<engine::ScriptedPointerSource> pointer;
    engine::Camera* camera = nullptr;
    engine::GameObject* finger = nullptr;
    engine::SpriteRenderer* renderer = nullptr;
};

TEST_F(InputPointerTest, CreationSizesAndOffsetsTheSpriteAndHidesIt)
{
    const engine::Transform& sprite = renderer->transform();
    EXPECT_EQ(sprite.LocalScale(), glm::vec3(2.0f, 2.0f, 1.0f));
    EXPECT_EQ(sprite.LocalPosition(), glm::vec3(1.5f, -3.0f, 1.0f));
    EXPECT_FALSE(renderer->Enabled());
}

// Frame by frame: held places the finger on the plane z = 0 under the pointer and shows it; the
// release frame only hides it; between a release and the next press the finger stays put.
TEST_F(InputPointerTest, FollowsThePointerWhileHeldAndHidesOnRelease)
{
    struct Frame {
        float cameraZ;
        bool shown;
        bool placed;
    };
    Play({Down(1, 540, 960), Held(2, 700, 1200), Up(3, 800, 1300), Down(5, 300, 400), Up(7, 900, 100)});
    const std::vector<Frame> frames = {
        {-10.0f, true, true},  {-10.0f, true, true},  {-10.0f, false, false}, {-10.0f, false, false},
        {-20.0f, true, true},  {-20.0f, true, true},  {-20.0f, false, false}, {-20.0f, false, false},
    };
    context.Step(1);  // frame 0
    glm::vec3 last = finger->transform().Position();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        camera->transform().SetPosition({0.0f, 0.0f, f.cameraZ});
        context.Step(1);
        const glm::vec3 now = finger->transform().Position();
        EXPECT_EQ(renderer->Enabled(), f.shown);
        if (f.placed) {
            const glm::vec2 at = context.engine.Pointer().position;
            const glm::vec3 screen = camera->WorldToScreenPoint(now);
            EXPECT_NEAR(now.z, 0.0f, 1e-4f);
            EXPECT_NEAR(screen.x, at.x, 0.01f);
            EXPECT_NEAR(screen.y, at.y, 0.01f);
        } else {
            EXPECT_EQ(now, last) << "not moved";
        }
        last = now;
    }
}

TEST_F(InputPointerTest, CentreOfTheScreenIsTheCameraAxisAndTheFingerFacesLikeTheCamera)
{
    camera->transform().SetEulerAngles({0.0f, 20.0f, 0.0f});
    Play({Down(0, 540, 960)});
    context.Step(1);
    const engine::Transform& placed = finger->transform();
    const glm::vec3 expected = camera->transform().Position() + camera->transform().Forward() * 10.0f;
    EXPECT_NEAR(glm::distance(placed.Position(), expected), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(placed.Forward(), camera->transform().Forward()), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(placed.Up(), glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f, 1e-5f);
}

// The finger picture's tip is its top-left corner, which the pointer's sprite offset puts at the
// pointer's place on the drawing plane, one unit behind it.
TEST_F(InputPointerTest, TheFingertipSitsOnThePointer)
{
    renderer->sprite = PEL::Presenter::CreateFingerSprite(true);
    Play({Down(1, 700, 1200)});
    context.Step(2);
    std::array<glm::vec3, 4> corners;
    std::array<glm::vec2, 4> uvs;
    ASSERT_TRUE(renderer->WorldQuad(corners, uvs));
    const glm::vec3 pointerOnPlane = finger->transform().Position();
    EXPECT_NEAR(glm::distance(corners[3], pointerOnPlane + glm::vec3(0.0f, 0.0f, 1.0f)), 0.0f, 1e-4f);
    const engine::Texture& picture = *renderer->sprite->texture;
    EXPECT_GT(picture.GetPixel(22, picture.Height() - 22).a, 0.9f) << "the tip";
    EXPECT_EQ(picture.GetPixel(picture.Width() - 1, picture.Height() - 1).a, 0.0f);

    // Where nothing is drawn the picture keeps its size, and so the finger's place, but stays clear.
    const std::shared_ptr<engine::Sprite> unseen = PEL::Presenter::CreateFingerSprite(false);
    EXPECT_EQ(unseen->texture->Width(), picture.Width());
    EXPECT_EQ(unseen->texture->Height(), picture.Height());
    EXPECT_EQ(unseen->rect, renderer->sprite->rect);
    EXPECT_EQ(unseen->texture->GetPixel(22, picture.Height() - 22).a, 0.0f);
}

// Without a main camera at creation there is nowhere to put the finger: it is neither moved nor
// shown, and nothing fails.
TEST(InputPointerWithoutCameraTest, HeldPointerLeavesTheFingerAlone)
{
    test::SceneTestContext context;
    engine::Scene& scene = context.CreateScene("Game");
    engine::GameObject& finger = scene.CreateObject("Finger");
    finger.transform().SetPosition({1.0f, 2.0f, 3.0f});
    auto& renderer = scene.CreateObject("Sprite", &finger.transform()).AddComponent<engine::SpriteRenderer>();
    scene.CreateObject("InputPointer").AddComponent<PEL::Presenter::InputPointer>(&finger, &renderer, 1.0f);
    engine::ScriptedPointerSource pointer({Down(1, 540, 960)});
    context.engine.SetPointerSource(&pointer);
    context.Step(2);
    EXPECT_EQ(finger.transform().Position(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(renderer.Enabled());
    context.engine.SetPointerSource(nullptr);
}

} // namespace
