/*
 * Connects the mixer to an SDL playback device. Open starts the audio subsystem and a device,
 * whose thread then pulls samples through Callback; Close undoes both and also cleans up after a
 * failed Open. The mixer is held by reference and must outlive the open device.
 */
#include "engine/audio/SdlAudioOutput.h"

#include <SDL.h>

#include "engine/audio/Mixer.h"
#include "engine/audio/SoundClip.h"

namespace engine {

SdlAudioOutput::~SdlAudioOutput()
{
    Close();
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int bytes)
{
    auto* out = static_cast<SdlAudioOutput*>(self);
    // A stereo frame is two floats, 8 bytes, so a 4096-byte buffer asks for 512 frames.
    const auto frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
    out->_mixer.Render(reinterpret_cast<float*>(stream), frames);
}

bool SdlAudioOutput::Open(std::string* error)
{
    if (_device != 0) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) {
            *error = std::string("cannot start SDL audio: ") + SDL_GetError();
        }
        return false;
    }
    // Noted before the device is tried, so that Close also shuts the subsystem down when opening
    // fails.
    _sdlStarted = true;
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our float stereo to what the device wants.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_device == 0) {
        if (error) {
            *error = std::string("no sound device: ") + SDL_GetError();
        }
        Close();
        return false;
    }
    // SDL opens devices paused; without this the callback would not be asked for sound.
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void SdlAudioOutput::Close()
{
    // The device goes before its subsystem. Zeroing both fields makes a second Close, such as the
    // destructor's, do nothing.
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);
        _device = 0;
    }
    if (_sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _sdlStarted = false;
    }
}

void SdlAudioOutput::SetPaused(bool paused)
{
    if (_device != 0) {
        SDL_PauseAudioDevice(_device, paused ? 1 : 0);
    }
}

std::string SdlAudioOutput::DriverName() const
{
    const char* name = _device != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

} // namespace engine
