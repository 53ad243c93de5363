// The SDL the game links: the drivers players and our runs rely on are in it, and starting it maps
// none of the window systems' or sound servers' libraries until that back end is the one started.

#include <gtest/gtest.h>

#include <SDL.h>

#include <dlfcn.h>

#include <set>
#include <string>

namespace {

std::set<std::string> VideoDrivers()
{
    std::set<std::string> names;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        names.insert(SDL_GetVideoDriver(i));
    }
    return names;
}

std::set<std::string> AudioDrivers()
{
    std::set<std::string> names;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        names.insert(SDL_GetAudioDriver(i));
    }
    return names;
}

bool IsLoaded(const char* library)
{
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

TEST(SdlBuildTest, HasTheDriversTheGameRunsOn)
{
    const auto video = VideoDrivers();
    for (const char* name : {"x11", "wayland", "offscreen", "dummy"}) {
        EXPECT_TRUE(video.count(name)) << "video driver " << name;
    }
    const auto audio = AudioDrivers();
    for (const char* name : {"pulseaudio", "pipewire", "alsa", "disk", "dummy"}) {
        EXPECT_TRUE(audio.count(name)) << "audio driver " << name;
    }
}

// A headless or offscreen run needs none of these; a build that links them maps and relocates
// them at every start.
TEST(SdlBuildTest, StartingOffscreenMapsNoBackEndLibrary)
{
    ASSERT_EQ(SDL_VideoInit("offscreen"), 0) << SDL_GetError();
    ASSERT_EQ(SDL_AudioInit("dummy"), 0) << SDL_GetError();
    for (const char* library : {"libX11.so.6", "libwayland-client.so.0", "libxkbcommon.so.0", "libdecor-0.so.0",
                                "libpulse.so.0", "libasound.so.2", "libpipewire-0.3.so.0", "libsndfile.so.1",
                                "libdrm.so.2", "libsamplerate.so.0"}) {
        EXPECT_FALSE(IsLoaded(library)) << library;
    }
    SDL_AudioQuit();
    SDL_VideoQuit();
}

} // namespace
