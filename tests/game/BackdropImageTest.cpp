#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/Backdrop.h"
#include "game/BackdropImage.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

class BackdropImageTest : public test::OffscreenRenderTest {
protected:
    /// The frame as the main camera draws the backdrop itself, without the image.
    std::shared_ptr<engine::Texture> DrawInPlace(engine::Camera& main)
    {
        const auto image = main.backgroundTexture;
        const std::uint32_t mask = main.cullingMask;
        main.backgroundTexture = nullptr;
        main.cullingMask = 0xFFFFFFFFu;
        auto pixels = DrawAndRead();
        main.backgroundTexture = image;
        main.cullingMask = mask;
        return pixels;
    }
};

// The frame started from the backdrop's image is the frame that draws the sky and the ridges in
// place, pixel for pixel, also once the camera moved (the image is drawn again then, and only
// then); the game's first frame draws them in place.
TEST_F(BackdropImageTest, TheImageShowsWhatDrawingTheBackdropInPlaceShows)
{
    engine::Camera& main = AddCamera({0, 0, 0, 1});
    game::BuildBackdrop(*scene, 0.0f);
    engine::GameObject* holder = scene->Find("Backdrop Camera");
    ASSERT_NE(holder, nullptr);
    const game::BackdropImage* image = holder->GetComponent<game::BackdropImage>();
    ASSERT_NE(image, nullptr);

    // Until a first frame has been drawn the backdrop is drawn in place: making the image then
    // would hold the game's first frame back.
    context.Step(3);
    EXPECT_EQ(image->Draws(), 0);
    EXPECT_EQ(main.backgroundTexture, nullptr);
    renderer->Render();

    const glm::vec3 placements[] = {{0, 0, -10}, {0.8f, 1.5f, -12}};
    int expectedDraws = 0;
    for (const glm::vec3& placement : placements) {
        SCOPED_TRACE(placement.y);
        main.transform().SetPosition(placement);
        context.Step(3);
        ++expectedDraws;
        EXPECT_EQ(image->Draws(), expectedDraws);
        ASSERT_NE(main.backgroundTexture, nullptr);
        const auto fromImage = DrawAndRead();
        const auto inPlace = DrawInPlace(main);
        EXPECT_TRUE(fromImage->Pixels() == inPlace->Pixels());
        // Not a frame of the background colour alone: the sky at the top, a ridge lower down.
        EXPECT_NE(test::PixelAt(fromImage, kWidth / 2, kHeight - 2), (test::Rgba{0, 0, 0, 255}));
        EXPECT_NE(test::PixelAt(fromImage, kWidth / 2, kHeight / 4), test::PixelAt(fromImage, kWidth / 2, kHeight - 2));
    }
}

} // namespace
