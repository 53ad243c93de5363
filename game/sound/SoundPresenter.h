#pragma once

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/IGamePhasePresenter.h"

namespace PEL::Presenter {

class CreateDrawMesh;
class PlayerPresenter;

/// The game scene's sounds that follow what happens on screen rather than a single moment:
/// - the drawing tone while a stroke is open, higher and louder as the stroke gets longer and
///   quieter while it does not grow, then the release sound when the stroke is finished;
/// - the landing thud (and vibration) when the character first stands on the drawing;
/// - the lava's rumble while the lava rises, as loud as it is fast;
/// - the clear jingle on `GameClear`, the loss on `ShowResultGameOver`;
/// - the refusal buzz for every press or stroke the drawer turns down.
/// The head hit and the fall into the lava are marked where they are decided.
class SoundPresenter final : public engine::Component {
public:
    void OnInject(engine::Container& container) override;
    /// Subscribes to `GameClear`, `ShowResultGameOver` and the drawer's refusals.
    void OnCreate() override;
    /// Follows the stroke, the character and the lava (after every component has moved).
    void OnLateUpdate() override;
    /// Ends the loops.
    void OnDisable() override;
    void DumpState(nlohmann::json& out) const override;

    /// The drawing tone's pitch (as a playback rate of its 330 Hz loop) and level for a stroke
    /// of `length`, while it grows: up an octave every 12 units up to 18, louder up to 15.
    static float DrawRate(float length);
    static float DrawGain(float length, bool growing);
    /// The rumble's level for the lava rising at `speed` units a second.
    static float RumbleGain(float speed);

    // Set by the scene.
    engine::Handle<CreateDrawMesh> _createDrawMesh;
    engine::Handle<PlayerPresenter> _playerPresenter;
    engine::Handle<engine::GameObject> _objMagma;

private:
    void FollowStroke();
    void FollowPlayer();
    void FollowLava();

    std::shared_ptr<GPM::IGamePhasePresenter> _gamePhasePresenter;
    engine::Audio::VoiceId _drawVoice = 0;
    bool _isDrawing = false;
    bool _isReleased = false;
    float _lastLength = 0.0f;
    bool _isLanded = false;
    engine::Audio::VoiceId _rumbleVoice = 0;
    bool _isRumbling = false;
    float _lavaHeight = 0.0f;
    bool _hasLavaHeight = false;
    /// Seconds of game time the lava has not risen while the rumble plays.
    double _lavaStill = 0.0;
};

} // namespace PEL::Presenter
