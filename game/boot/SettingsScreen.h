#pragma once

#include <functional>

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace Boot {

/// The settings screen, built at the root of `scene` (the game scene calls this): a "SETTINGS"
/// button at the top right (under the RELOAD button) opens a panel with the tracking switch (an ApproveTrackingButton) and
/// a close button; until the consent is answered a line ("SettingsPanel/TrackingNote") stands in
/// for the tracking switch and says how it comes. Paths: "SettingsCanvas/SettingsButton",
/// "SettingsCanvas/SettingsPanel", ".../SettingsPanel/TrackingToggle" (with children "On" and
/// "Off"), the sound and music switches ".../SettingsPanel/SoundToggle" and
/// ".../SettingsPanel/MusicToggle" (the same children; saved at once), ".../SettingsPanel/Close".
/// `onShown` (may be empty) is told true when the panel opens and false when it closes, so that
/// the scene can hold its play while the panel is up.
engine::GameObject& BuildSettingsScreen(engine::Scene& scene, std::function<void(bool shown)> onShown = {});

} // namespace Boot
