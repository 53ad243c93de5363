#pragma once

#include <string>

#include "engine/input/SdlPointerSource.h"
#include "engine/loop/EngineSystems.h"

struct SDL_Window;

namespace engine {

class Engine;

/// The desktop platform on SDL2: a window (or an offscreen surface) with an OpenGL ES 3.0
/// context, the event pump, the primary pointer and the app lifecycle. Sets Screen to the drawable
/// size. Quit requests end the run; minimising, losing focus or going to the background pauses
/// the engine, and coming back resumes it. Destroy it before the engine it is attached to.
///
///     engine::SdlPlatform platform;
///     if (!platform.Init({engine::SdlPlatform::Mode::Offscreen}, &error)) { report error; }
///     platform.Attach(engine);              // events and the pointer, first phase of each frame
///     engine::Renderer renderer(&platform); // draws and swaps in the render phase
///     engine.SetRenderer(&renderer);
class SdlPlatform : public IPlatformSystem {
public:
    enum class Mode {
        /// A resizable portrait window, 1080x1920 scaled down to fit the desktop, vsync on.
        Window,
        /// No display: SDL's offscreen driver (set explicitly, with the dummy audio driver unless
        /// SDL_AUDIODRIVER names another), a drawable of 1080x1920.
        Offscreen,
    };
    struct Options {
        Mode mode = Mode::Window;
        std::string title = "Pelorin";
        /// Window size in window coordinates; 0: chosen from the desktop (window mode) or
        /// 1080x1920 (offscreen).
        int width = 0;
        int height = 0;
        bool vsync = true;
    };

    SdlPlatform() = default;
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    /// Why a window could not be shown here, before SDL is started: neither DISPLAY nor
    /// WAYLAND_DISPLAY is set and SDL_VIDEODRIVER names no driver. Empty when a display may be
    /// reached.
    static std::string MissingDisplay();

    /// Starts SDL video, opens the window and makes its GL ES 3.0 context current. False with
    /// `error` set (and nothing left open) when any step fails. In window mode SDL may not fall
    /// back to a driver without a display (offscreen, dummy) unless SDL_VIDEODRIVER names it: the
    /// error then begins with "no display found".
    [[nodiscard]] bool Init(const Options& options, std::string* error = nullptr);
    /// Makes this platform the engine's platform and its pointer the engine's pointer source.
    void Attach(Engine& engine);
    void Detach();

    void PollEvents() override;
    /// Shows what was drawn (called by the renderer after each frame).
    void SwapWindow();

    /// The app went to the background (a page hidden or left) or came back: pauses or resumes
    /// the engine at once, as the system's background events do.
    void SetPageHidden(bool hidden);

    /// The page was laid out anew (rotated, resized): the window takes the canvas's new drawing
    /// size and the screen's safe insets. Only the browser build's page lays itself out.
    void FollowPageLayout();

    bool HasContext() const { return _context != nullptr; }
    Mode GetMode() const { return _mode; }
    SDL_Window* Window() const { return _window; }
    SdlPointerSource& Pointer() { return _pointer; }
    int DrawableWidth() const { return _drawableWidth; }
    int DrawableHeight() const { return _drawableHeight; }

    /// The window size for the 1080x1920 reference scaled to fit a desktop area: the largest of
    /// 1, 3/4, 2/3, 1/2, 1/3, 1/4 that fits (1/4 if none does).
    static void FitWindow(int usableWidth, int usableHeight, int& width, int& height);

private:
    void UpdateMetrics();
    void UpdatePause();
    void Shutdown();

    Mode _mode = Mode::Window;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    Engine* _engine = nullptr;
    SdlPointerSource _pointer;
    int _drawableWidth = 0;
    int _drawableHeight = 0;
    bool _minimized = false;
    bool _focusLost = false;
    bool _background = false;
    bool _sdlStarted = false;
};

} // namespace engine
