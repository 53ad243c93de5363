#pragma once

#include <cstdint>

namespace Core {

/// Run-time tunables shared by the whole process: they start at zero or false, keep their values
/// across scene loads and are never stored. Written by the debug window; read by the character,
/// the lava and the stage-order provider.
struct GameSettings {
    /// A non-zero value replaces the computed stage index.
    static inline std::int32_t StageIndex = 0;
    /// The finger pointer is shown.
    static inline bool UseFingerPoint = false;
    /// Jump mode: the character jumps up as the stage begins.
    static inline bool Jump = false;
    /// Duration of the lava's rise in seconds (0 is replaced by 3 when the lava is created).
    static inline float MagmaSpeed = 0.0f;
    /// Gravity is lowered while the character falls from a jump.
    static inline bool SlowFall = false;
    /// Upward impulse of the jump (0 is replaced by 30 when the character is created).
    static inline float JumpPower = 0.0f;

    // Flags that nothing reads or writes.
    static inline bool HidePlayingUI = false;
    static inline bool ShowUI = false;
    static inline bool NormalStage = false;
    static inline bool HaptickMask = false;
    static inline bool StrongHunt = false;
    static inline bool BuildingLevelMax = false;

    /// Back to the start-of-process values (tests).
    static void Reset();
};

} // namespace Core
