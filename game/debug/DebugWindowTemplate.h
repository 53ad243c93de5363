#pragma once

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace Hacking {

/// The debug window's template: builds one window under `parent` (a UI element that fills the
/// screen) and returns its root, "DebugWindow", which carries the DebugWindowUiPresenter with
/// every control set. The root dims and blocks what lies under it.
///
/// Paths under the root: Panel/FingerToggle, Panel/JumpToggle, Panel/SlowFallToggle,
/// Panel/MagmaSpeedSlider, Panel/MagmaSpeedValue, Panel/JumpPowerSlider, Panel/JumpPowerValue,
/// Panel/OkButton, Panel/CloseButton, Panel/DataClearButton.
engine::GameObject& DebugWindowTemplate(engine::Transform& parent);

/// Slider ranges of the window: the lava's rise in seconds, the jump's impulse.
inline constexpr float kMagmaSpeedMax = 10.0f;
inline constexpr float kJumpPowerMax = 60.0f;

} // namespace Hacking
