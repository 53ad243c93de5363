#pragma once

#include <cstdint>
#include <string>

namespace engine {

class Mixer;

/// The desktop's sound device through SDL2 audio: float stereo at kAudioSampleRate (SDL converts
/// to whatever the device takes), pulled by SDL's audio thread from the mixer in buffers of about
/// 11 ms. SDL_AUDIODRIVER chooses the driver as usual (disk: the samples go to
/// SDL_DISKAUDIOFILE).
class SdlAudioOutput {
public:
    explicit SdlAudioOutput(Mixer& mixer) : _mixer(mixer) {}
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    /// Starts SDL audio and opens the default device, playing at once. False with `error` set
    /// (and nothing left open) when there is none.
    bool Open(std::string* error = nullptr);
    void Close();
    bool IsOpen() const { return _device != 0; }
    /// Holds the device (the app went to the background) or lets it play again.
    void SetPaused(bool paused);
    /// The driver SDL chose ("pulseaudio", "disk", ...); empty while closed.
    std::string DriverName() const;

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    Mixer& _mixer;
    std::uint32_t _device = 0;
    bool _sdlStarted = false;
};

} // namespace engine
