/*
 * Starts a private virtual X server, opens a real engine window on it and checks the captured
 * picture; a separate test checks the window size picked for several desktop sizes. The server's
 * display number comes back from the child process through a pipe and is handed on through
 * environment variables, which have to be set before the platform is initialised. Each object
 * leans on those declared before it, the renderer on the platform and the platform on the server,
 * so scope exit tears them down in the right order.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/render/ImageFile.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using test::PixelAt;
using test::Rgba;

/// An Xvfb server of our own on a display number it picks (-displayfd), 1080x1920, stopped when
/// the test ends.
class XvfbServer {
public:
    /// False (with `why`) when Xvfb is not installed or does not start.
    bool Start(std::string& why)
    {
        const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
        const char* binary = nullptr;
        // The loop runs to the end, so when both paths are executable the later one is used.
        for (const char* candidate : candidates) {
            if (::access(candidate, X_OK) == 0) {
                binary = candidate;
            }
        }
        if (!binary) {
            why = "Xvfb is not installed (apt-get install xvfb); the window-mode test needs it";
            return false;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            why = "cannot make a pipe for Xvfb";
            return false;
        }
        // The child inherits the write end of the pipe and keeps it open across exec, which is how
        // the server can write to a descriptor it only knows by number.
        _pid = ::fork();
        if (_pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int devnull = ::open("/dev/null", O_WRONLY);
            // The server's own output would otherwise mix with the test log; without /dev/null it
            // simply stays connected.
            if (devnull >= 0) {
                ::dup2(devnull, STDERR_FILENO);
                ::dup2(devnull, STDOUT_FILENO);
            }
            ::execl(binary, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1080x1920x24", "-nolisten", "tcp",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // No child exists here, and the negative _pid makes the later Stop from the destructor do
        // nothing.
        if (_pid < 0) {
            ::close(fds[0]);
            why = "cannot start Xvfb";
            return false;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        char c;
        // Blocks until a newline or end of file. End of file can only come because the parent has
        // closed its own copy of the write end, so a child that dies early ends the loop instead
        // of hanging it.
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        // A failed exec ends the child with 127 and nothing written, which lands here; Stop then
        // reaps that child.
        if (number.empty()) {
            why = "Xvfb did not report a display number";
            Stop();
            return false;
        }
        display = ":" + number;
        return true;
    }

    void Stop()
    {
        // The guard matters because kill with -1 would signal every process the user may signal.
        // Waiting after the signal leaves no zombie, and resetting _pid makes a second call
        // harmless.
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            ::waitpid(_pid, nullptr, 0);
            _pid = -1;
        }
    }
    ~XvfbServer() { Stop(); }

    std::string display;

private:
    pid_t _pid = -1;
};

// A real window under Xvfb: the 1080x1920 screen fits the reference size, the frame is drawn,
// shown and captured; the screenshot matches offscreen rendering's conventions.
TEST(WindowScreenshotTest, WindowModeRendersAndCaptures)
{
    // Declared first so that it is destroyed last, after the window that is connected to it.
    XvfbServer server;
    std::string why;
    if (!server.Start(why)) {
        GTEST_SKIP() << why;
    }
    ::setenv("DISPLAY", server.display.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);

    test::SceneTestContext context;
    engine::Scene& scene = context.CreateScene();
    {
        engine::SdlPlatform platform;
        engine::SdlPlatform::Options options;
        options.vsync = false;
        ASSERT_TRUE(platform.Init(options, &why)) << why;
        platform.Attach(context.engine);
        EXPECT_EQ(platform.DrawableWidth(), 1080);
        EXPECT_EQ(platform.DrawableHeight(), 1920);
        engine::Renderer renderer(&platform);
        ASSERT_TRUE(renderer.Ready()) << renderer.Error();
        context.engine.SetRenderer(&renderer);

        engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
        cameraObject.SetTag("MainCamera");
        cameraObject.transform().SetPosition({0, 0, -10});
        cameraObject.AddComponent<engine::Camera>().backgroundColor = {0, 0, 1, 1};
        engine::GameObject& quad = scene.CreateObject("Quad");
        quad.transform().SetPosition({2, 0, 0});
        quad.AddComponent<engine::MeshFilter>(engine::CreatePrimitiveMesh(engine::PrimitiveType::Quad));
        quad.AddComponent<engine::MeshRenderer>(engine::Material::Create({1, 0, 0, 1}, false));

        context.Step(3);
        EXPECT_FALSE(context.engine.QuitRequested());
        EXPECT_FALSE(context.engine.IsPaused());
        // The process id in the name keeps test processes running side by side from overwriting
        // each other's picture.
        const std::string path = (test::ProcessTempDir() /
                                  ("pelorin_window_" + std::to_string(::getpid()) + ".png"))
                                     .string();
        const auto shot = renderer.Screenshot(path);
        ASSERT_TRUE(shot.ok) << shot.error;
        const auto image = engine::ImageFile::LoadTexture(path, &why);
        // Removed before the image is checked, so a failed check on it leaves no file behind.
        std::filesystem::remove(path);
        ASSERT_TRUE(image) << why;
        ASSERT_EQ(image->Width(), 1080);
        ASSERT_EQ(image->Height(), 1920);
        const glm::vec3 red = engine::Camera::Main()->WorldToScreenPoint({2, 0, 0});
        EXPECT_EQ(PixelAt(*image, static_cast<int>(red.x), static_cast<int>(red.y)), (Rgba{255, 0, 0, 255}));
        // The mirrored column corresponds to world x = -2, where only the blue background is; a
        // picture flipped left to right would swap the two colours.
        EXPECT_EQ(PixelAt(*image, 1080 - static_cast<int>(red.x), static_cast<int>(red.y)), (Rgba{0, 0, 255, 255}));
        context.engine.SetRenderer(nullptr);
    }
    engine::Screen::Reset();
}

TEST(SdlPlatformTest, WindowFitsTheDesktop)
{
    struct Case {
        int usableWidth, usableHeight, width, height;
    };
    // The expected sizes are 1, 3/4, 1/2 and 1/4 of 1080x1920. A height of 1050 gives 540x960
    // because 3/4 would need 1440 rows, and a 100x100 desktop still gets 270x480, larger than
    // itself.
    const Case cases[] = {
        {1080, 1920, 1080, 1920}, {2560, 1440, 810, 1440}, {1920, 1050, 540, 960}, {100, 100, 270, 480},
    };
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        engine::SdlPlatform::FitWindow(c.usableWidth, c.usableHeight, width, height);
        EXPECT_EQ(width, c.width) << c.usableWidth << "x" << c.usableHeight;
        EXPECT_EQ(height, c.height) << c.usableWidth << "x" << c.usableHeight;
    }
}

} // namespace
