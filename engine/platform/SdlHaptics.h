#pragma once

#include <memory>

#include "engine/platform/Haptics.h"

struct _SDL_Haptic;

namespace engine {

/// The desktop's vibration through SDL's haptic API: the first haptic device that can rumble
/// (a game pad, a phone's motor under SDL's Android port). Open() finds none on most desktops;
/// then nothing is installed and nothing vibrates.
class SdlHaptics final : public HapticDevice {
public:
    /// The device, or nullptr when there is none that can rumble (SDL's haptic part is then
    /// closed again).
    static std::unique_ptr<SdlHaptics> Open();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void Rumble(float strength, std::uint32_t milliseconds) override;

private:
    explicit SdlHaptics(_SDL_Haptic* haptic) : _haptic(haptic) {}
    _SDL_Haptic* _haptic;
};

} // namespace engine
