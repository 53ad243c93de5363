/*
 * Passes vibration requests to the one registered device, whose owner must clear it here before
 * destroying it.
 */
#include "engine/platform/Haptics.h"

#include <algorithm>

namespace engine {
namespace {
HapticDevice* g_device = nullptr;
}

void Haptics::SetDevice(HapticDevice* device) { g_device = device; }
HapticDevice* Haptics::Device() { return g_device; }

bool Haptics::Pulse(float strength, std::uint32_t milliseconds)
{
    if (!g_device) {
        return false;
    }
    const float clamped = std::clamp(strength, 0.0f, 1.0f);
    // A pulse of no strength or length is not sent, yet the result is still true.
    if (clamped > 0.0f && milliseconds > 0) {
        g_device->Rumble(clamped, milliseconds);
    }
    return true;
}

} // namespace engine
