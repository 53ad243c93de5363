#include "engine/platform/SdlPlatform.h"

#include <SDL.h>
#include "engine/render/GlFunctions.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "engine/loop/Engine.h"
#include "engine/platform/DriverThreads.h"
#include "engine/platform/Log.h"
#include "engine/render/Screen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace engine {
namespace {
#ifdef __EMSCRIPTEN__
/// The page's platform: the page's hide and show reach it at once, not at the next frame (a
/// hidden page gets no more frames, and a closed tab none at all).
SdlPlatform* g_pagePlatform = nullptr;

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*)
{
    if (g_pagePlatform) {
        g_pagePlatform->SetPageHidden(event->hidden != 0);
    }
    return EM_FALSE;
}

// clang-format off
/// The page's layout (shell.html's pelorinLayout): the canvas's drawing size, then the safe
/// area's insets at the left, bottom, right and top, in drawing pixels. Six ints at `out`.
EM_JS(void, pelorin_page_layout, (int* out), {
    const layout = typeof pelorinLayout === "function" ? pelorinLayout() : null;
    const values = layout ? [layout.width, layout.height, layout.left, layout.bottom, layout.right, layout.top]
                          : [0, 0, 0, 0, 0, 0];
    values.forEach((value, i) => { HEAP32[(out >> 2) + i] = value | 0; });
});

EM_JS(void, pelorin_listen_page_hide, (void), {
    window.addEventListener("pagehide", () => Module._pelorin_page_hidden(1));
    window.addEventListener("pageshow", (event) => { if (event.persisted) Module._pelorin_page_hidden(0); });
});
// clang-format on
#endif
bool Fail(std::string* error, const std::string& what)
{
    if (error) {
        *error = what + ": " + SDL_GetError();
    }
    return false;
}

bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

/// SDL_VIDEODRIVER holds a comma-separated list of driver names.
bool DriverRequested(std::string_view driver)
{
    const char* value = std::getenv("SDL_VIDEODRIVER");
    if (value == nullptr) {
        return false;
    }
    std::string_view list(value);
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        if (name.size() == driver.size() && SDL_strncasecmp(name.data(), driver.data(), driver.size()) == 0) {
            return true;
        }
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return false;
}

} // namespace

std::string SdlPlatform::MissingDisplay()
{
#ifdef __EMSCRIPTEN__
    // A page always has its canvas.
    return {};
#endif
    if (EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("SDL_VIDEODRIVER")) {
        return {};
    }
    return "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

SdlPlatform::~SdlPlatform()
{
    Detach();
    Shutdown();
}

void SdlPlatform::FitWindow(int usableWidth, int usableHeight, int& width, int& height)
{
    static constexpr int kScales[][2] = {{1, 1}, {3, 4}, {2, 3}, {1, 2}, {1, 3}, {1, 4}};
    for (const auto& scale : kScales) {
        width = Screen::kReferenceWidth * scale[0] / scale[1];
        height = Screen::kReferenceHeight * scale[0] / scale[1];
        if (width <= usableWidth && height <= usableHeight) {
            return;
        }
    }
}

bool SdlPlatform::Init(const Options& options, std::string* error)
{
    if (_window) {
        if (error) {
            *error = "the SDL platform is already started";
        }
        return false;
    }
    _mode = options.mode;
    if (_mode == Mode::Offscreen) {
        // Real GL rendering with no display (Mesa through EGL), and no sound device unless one is
        // asked for (SDL_AUDIODRIVER=disk writes the mix to a file).
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    if (_mode == Mode::Window && !EnvSet("SDL_VIDEODRIVER") && !EnvSet("WAYLAND_DISPLAY") && EnvSet("DISPLAY")) {
        // Only X can be reached: the Wayland client library would print its own complaint first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    // Touch arrives as finger events; mouse events made from it would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Where a window was asked for and no display can be reached, say so: SDL would fail with a
    // driver's message, or go on with a driver that shows nothing and run unseen for ever.
    const auto noDisplay = [&](const std::string& why) {
        if (error) {
            *error = "no display found (" + why;
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
                if (EnvSet(name)) {
                    *error += std::string(", ") + name + "=" + std::getenv(name);
                }
            }
            *error += ")";
        }
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (_mode == Mode::Window && !EnvSet("SDL_VIDEODRIVER")) {
            return noDisplay(std::string("SDL video: ") + SDL_GetError());
        }
        return Fail(error, "cannot start SDL video");
    }
    _sdlStarted = true;
    if (_mode == Mode::Window) {
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string_view name = driver ? driver : "";
        if ((name == "offscreen" || name == "dummy") && !DriverRequested(name)) {
            Shutdown();
            return noDisplay("SDL found only its " + std::string(name) + " driver");
        }
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // 16 bits of depth: half the memory of 24 with 8 of stencil (4 MiB at 1080x1920), which the
    // game never uses. Scenes that draw in depth keep their near plane as far out as their
    // nearest object allows, which is where the precision goes.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    int width = options.width;
    int height = options.height;
#ifdef __EMSCRIPTEN__
    if (width <= 0 || height <= 0) {
        // The page decides: the canvas's drawing size (the screen's, times its pixel ratio).
        int layout[6] = {};
        pelorin_page_layout(layout);
        width = layout[0];
        height = layout[1];
    }
#endif
    if (width <= 0 || height <= 0) {
        width = Screen::kReferenceWidth;
        height = Screen::kReferenceHeight;
        SDL_Rect usable;
        if (_mode == Mode::Window && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            FitWindow(usable.w, usable.h, width, height);
        }
    }
#ifdef __EMSCRIPTEN__
    // The window is the canvas's drawing buffer, in pixels; the page places the canvas and sizes
    // it in CSS pixels, and tells the game when that changes (FollowPageLayout).
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
#else
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= _mode == Mode::Window ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
#endif
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!_window) {
        Fail(error, "cannot open a " + std::to_string(width) + "x" + std::to_string(height) + " window");
        Shutdown();
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        Fail(error, "cannot create an OpenGL ES 3.0 context");
        Shutdown();
        return false;
    }
    if (SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context)) != 0) {
        Fail(error, "cannot make the OpenGL ES context current");
        Shutdown();
        return false;
    }
#ifndef __EMSCRIPTEN__
    // The GL calls are looked up now that a context is current: a run without one never loads
    // the GL library.
    if (std::string missing; !LoadGlFunctions(SDL_GL_GetProcAddress, &missing)) {
        Fail(error, "the OpenGL ES library has no " + missing);
        Shutdown();
        return false;
    }
#endif
    if (_mode == Mode::Window && options.vsync) {
        if (SDL_GL_SetSwapInterval(1) != 0) {
            Log::Warning(std::string("SDL: cannot turn vsync on (") + SDL_GetError() + "); frames are not synced");
        }
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    UpdateMetrics();
    // Mesa's software rasterizer starts its threads with the context; left to the scheduler, two
    // of them on two cores often shared one core for a frame (see PinDriverThreads).
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer && std::string_view(renderer).find("llvmpipe") != std::string_view::npos) {
        const int pinned = PinDriverThreads("llvmpipe-");
        Log::Debug("SDL platform: " + std::to_string(pinned) + " rasterizer threads given a core each");
    }
#ifdef __EMSCRIPTEN__
    g_pagePlatform = this;
    if (options.width <= 0 || options.height <= 0) {
        FollowPageLayout();
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibilityChange);
    pelorin_listen_page_hide();
#endif
    Log::Debug("SDL platform: " + std::string(SDL_GetCurrentVideoDriver()) + ", drawable " +
              std::to_string(_drawableWidth) + "x" + std::to_string(_drawableHeight));
    return true;
}

void SdlPlatform::SetPageHidden(bool hidden)
{
    if (_background == hidden) {
        return;
    }
    _background = hidden;
    UpdatePause();
}

void SdlPlatform::FollowPageLayout()
{
#ifdef __EMSCRIPTEN__
    if (!_window) {
        return;
    }
    int layout[6] = {};
    pelorin_page_layout(layout);
    if (layout[0] <= 0 || layout[1] <= 0) {
        return;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(_window, &width, &height);
    if (width != layout[0] || height != layout[1]) {
        SDL_SetWindowSize(_window, layout[0], layout[1]);
    }
    UpdateMetrics();
    Screen::SetSafeInsets({static_cast<float>(layout[2]), static_cast<float>(layout[3])},
                          {static_cast<float>(layout[4]), static_cast<float>(layout[5])});
#endif
}

void SdlPlatform::Shutdown()
{
#ifdef __EMSCRIPTEN__
    if (g_pagePlatform == this) {
        g_pagePlatform = nullptr;
        emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    }
#endif
    if (_context) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
        _context = nullptr;
    }
    if (_window) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (_sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        _sdlStarted = false;
    }
}

void SdlPlatform::Attach(Engine& engine)
{
    _engine = &engine;
    engine.SetPlatform(this);
    engine.SetPointerSource(&_pointer);
}

void SdlPlatform::Detach()
{
    if (!_engine) {
        return;
    }
    // The engine may already be gone if it was destroyed first; only touch the live one.
    if (Engine::TryCurrent() == _engine) {
        _engine->SetPlatform(nullptr);
        if (_engine->PointerSource() == &_pointer) {
            _engine->SetPointerSource(nullptr);
        }
    }
    _engine = nullptr;
}

void SdlPlatform::UpdateMetrics()
{
    if (!_window) {
        return;
    }
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(_window, &_drawableWidth, &_drawableHeight);
    if (_drawableWidth <= 0 || _drawableHeight <= 0) {
        _drawableWidth = windowWidth;
        _drawableHeight = windowHeight;
    }
    _pointer.SetMetrics(windowWidth, windowHeight, _drawableWidth, _drawableHeight);
    Screen::SetSize(_drawableWidth, _drawableHeight);
}

void SdlPlatform::UpdatePause()
{
    const bool paused = _minimized || _focusLost || _background;
    if (paused) {
        _pointer.Cancel();
    }
    if (_engine) {
        _engine->SetPaused(paused);
    }
}

void SdlPlatform::PollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (_pointer.HandleEvent(event)) {
            continue;
        }
        switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            if (_engine) {
                _engine->RequestQuit();
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            _background = true;
            UpdatePause();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            _background = false;
            UpdatePause();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
                _minimized = true;
                UpdatePause();
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                _minimized = false;
                UpdatePause();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                _focusLost = true;
                UpdatePause();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                _focusLost = false;
                _minimized = false;
                UpdatePause();
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                UpdateMetrics();
                break;
            case SDL_WINDOWEVENT_CLOSE:
                if (_engine) {
                    _engine->RequestQuit();
                }
                break;
            default: break;
            }
            break;
        default: break;
        }
    }
}

void SdlPlatform::SwapWindow()
{
    if (!_window || !_context) {
        return;
    }
    SDL_GL_SwapWindow(_window);
    if (_mode == Mode::Offscreen) {
        // An offscreen surface is a pbuffer, whose swap neither flushes nor throttles: llvmpipe
        // would queue frame after frame of binned draws (about 1 MB a frame, 500 MB after 200
        // frames, and twice the wall time per frame). The frame is finished here, as llvmpipe's
        // own window swap finishes a frame before it shows it. Handing it over and waiting at the
        // next frame overlapped a tenth of a millisecond of work, and with three threads on two
        // cores the rasterizer's threads often took the game's core for a whole frame (one frame
        // in 20 to 100 ended 10 ms late). The wait is not CPU time of the game's thread.
        if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) {
            glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, UINT64_MAX);
            glDeleteSync(fence);
        } else {
            glFlush();
        }
    }
}

} // namespace engine

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE void pelorin_page_resized()
{
    if (engine::g_pagePlatform) {
        engine::g_pagePlatform->FollowPageLayout();
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void pelorin_page_hidden(int hidden)
{
    if (engine::g_pagePlatform) {
        engine::g_pagePlatform->SetPageHidden(hidden != 0);
    }
}
#endif
