#pragma once

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace Boot {

/// The settings screen, built at the root of `scene` (the game scene calls this): a "Settings"
/// button at the top right opens a panel with the tracking switch (an ApproveTrackingButton) and
/// a close button. Paths: "SettingsCanvas/SettingsButton", "SettingsCanvas/SettingsPanel",
/// ".../SettingsPanel/TrackingToggle" (with children "On" and "Off"), ".../SettingsPanel/Close".
engine::GameObject& BuildSettingsScreen(engine::Scene& scene);

} // namespace Boot
