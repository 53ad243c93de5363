#pragma once

#include <cstdint>

namespace engine {

/// A device that can vibrate: the desktop's SDL haptic device (SdlHaptics), a browser's vibrate
/// call, or a test's recorder. The game only says how strong and how long.
class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    /// One vibration of `strength` (0 to 1) for `milliseconds`; a new one replaces a running one.
    virtual void Rumble(float strength, std::uint32_t milliseconds) = 0;
};

/// The run's vibration, if the device has one.
class Haptics {
public:
    /// The device (not owned; nullptr: none, every pulse is dropped).
    static void SetDevice(HapticDevice* device);
    static HapticDevice* Device();
    /// Vibrates at `strength` (clamped to 0..1; 0 does nothing) for `milliseconds`. False when
    /// there is no device.
    static bool Pulse(float strength, std::uint32_t milliseconds);
};

} // namespace engine
