#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "engine/render/GlFunctions.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

using GlFunctionsTest = test::OffscreenRenderTest;

// A GL library without one of the calls the renderer makes is named in the error, and looking
// the calls up again from the full library puts every one back: the frame still draws.
TEST_F(GlFunctionsTest, AMissingCallIsNamedAndALaterLookUpRestoresEveryCall)
{
    const auto withoutFence = [](const char* name) -> void* {
        return std::strcmp(name, "glFenceSync") == 0 ? nullptr : SDL_GL_GetProcAddress(name);
    };
    std::string missing;
    EXPECT_FALSE(engine::LoadGlFunctions(withoutFence, &missing));
    EXPECT_EQ(missing, "glFenceSync");

    missing.clear();
    ASSERT_TRUE(engine::LoadGlFunctions(SDL_GL_GetProcAddress, &missing)) << missing;
    EXPECT_TRUE(missing.empty());
    AddCamera({0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(test::PixelAt(DrawAndRead(), kWidth / 2, kHeight / 2), (test::Rgba{0, 0, 255, 255}));
}

} // namespace
