#pragma once

#include <string>
#include <string_view>

namespace SDM::StoredKeys {

// Every key the game keeps in the preference store, whoever writes it. All values are 32-bit
// ints. "Prefixed" keys go through UniquePlayerPrefs, so the store holds PlayerPrefsPrefix
// immediately followed by the key text; "direct" keys are handed to the store as they stand.
// Players' saves already use these texts: never change one.

/// The prefix UniquePlayerPrefs puts in front of every key it is given (nothing between).
inline constexpr std::string_view PlayerPrefsPrefix = "Vantrel";

/// Direct. The 1-based number of the stage the game scene shows. Saved at once on each step.
inline constexpr std::string_view StageNo = "StageNo";
inline constexpr int StageNoDefault = 1;

/// Prefixed. The stage-progress counter. Saved by increment and debug overwrite; a reset deletes
/// it without saving.
inline constexpr std::string_view StageProgress = "VYGzKj9ra9U8QM65";
inline constexpr int StageProgressDefault = 0;

/// Direct. Bit i set: scene i of the scenario list has ended since the last choice of a next
/// scene. Never saved by itself.
inline constexpr std::string_view GameScenePlayProgress = "GameScenePlayProgress";
inline constexpr int GameScenePlayProgressDefault = 0;

/// Direct. Added to the stage-progress counter to give the playing progress.
inline constexpr std::string_view PlayStageIndexDelta = "vT1BCWzMG40a51cq";
inline constexpr int PlayStageIndexDeltaDefault = 0;

/// Direct, one per application version: this text immediately followed by the version string.
/// Only its presence counts (written as 1, then saved): the delta was decided on that version.
inline constexpr std::string_view DecidedPlayStageIndexDeltaPrefix = "decidedPlayStageIndexDelta";

/// The marker key of one application version ("decidedPlayStageIndexDelta1.2.0").
inline std::string DecidedPlayStageIndexDelta(std::string_view version)
{
    std::string key(DecidedPlayStageIndexDeltaPrefix);
    key += version;
    return key;
}

/// Direct. The chosen haptic power as its int value; written and saved, never read back.
inline constexpr std::string_view SelectedAnimal = "SelectedAnimal";

/// Direct. Tracking approved: 1 approved, 0 declined.
inline constexpr std::string_view TrackingApproved = "57a7125d7d5249b5aa7c1d724b02eaeb";
inline constexpr int TrackingApprovedDefault = 1;

/// Direct. The consent dialog has been shown: 1 shown.
inline constexpr std::string_view ConsentDialogShown = "679881c151864ffaa8fd30e091aeebdb";
inline constexpr int ConsentDialogShownDefault = 0;

// The game's own settings, beside the keys above.

/// Direct. Sound effects: 1 on, 0 off. Saved at once when the player flips the switch.
inline constexpr std::string_view SoundOn = "PelorinSoundOn";
inline constexpr int SoundOnDefault = 1;

/// Direct. Music: 1 on, 0 off. Saved at once when the player flips the switch.
inline constexpr std::string_view MusicOn = "PelorinMusicOn";
inline constexpr int MusicOnDefault = 1;

} // namespace SDM::StoredKeys
