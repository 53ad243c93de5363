/*
 * Turns the state of the stroke, the character and the lava into sounds by polling them in the
 * late update and comparing with what the last one saw. Flags remember which loops run and which
 * one-time sounds have been played, so a lasting state starts its sound only once. Refusals, the
 * clear and the loss come through subscriptions made in OnCreate, which needs the phase presenter
 * that OnInject resolved before it.
 */
#include "game/sound/SoundPresenter.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/loop/Engine.h"
#include "engine/rx/Observable.h"
#include "game/core/PelorinGamePhase.h"
#include "game/drawing/CreateDrawMesh.h"
#include "game/player/PlayerPresenter.h"
#include "game/sound/GameSounds.h"
#include "game/sound/SoundCues.h"

namespace PEL::Presenter {

using Definition::PelorinGamePhase;

namespace {
/// The rumble lets go this long after the lava stops.
constexpr double kRumbleHold = 0.15;
} // namespace

float SoundPresenter::DrawRate(float length)
{
    // The rate doubles every 12 units: length 0 gives 1, 6 about 1.41, 12 gives 2, and 18 or more
    // stays at about 2.83.
    return std::pow(2.0f, std::clamp(length, 0.0f, 18.0f) / 12.0f);
}

float SoundPresenter::DrawGain(float length, bool growing)
{
    if (!growing) {
        return 0.05f;
    }
    // Length 5 gives 0.20, and from 15 on the level stays at 0.32.
    return 0.14f + 0.012f * std::clamp(length, 0.0f, 15.0f);
}

// A speed of 3 gives 0.55; from 3.5 on the level stays at 0.6.
float SoundPresenter::RumbleGain(float speed)
{
    // The shipped stages rise about 2 to 4 units a second.
    return std::clamp(0.25f + 0.1f * speed, 0.0f, 0.6f);
}

void SoundPresenter::OnInject(engine::Container& container)
{
    _gamePhasePresenter = container.Resolve<GPM::IGamePhasePresenter>();
}

void SoundPresenter::OnCreate()
{
    if (const CreateDrawMesh* drawer = _createDrawMesh.Get()) {
        drawer->Refused().Subscribe([](const StrokeRefusal&) { Sound::Refused(); }).AddTo(*this);
    }
    // Comes after the drawer's subscription, so refusals are heard even without a phase presenter.
    if (!_gamePhasePresenter) {
        return;
    }
    _gamePhasePresenter->ObservablePhase<PelorinGamePhase>()
        .Subscribe([](const PelorinGamePhase& phase) {
            if (phase == PelorinGamePhase::GameClear) {
                Sound::Cleared();
            } else if (phase == PelorinGamePhase::ShowResultGameOver) {
                Sound::Play(Sound::kLose, {.gain = 0.7f});
            }
        })
        .AddTo(*this);
}

void SoundPresenter::OnLateUpdate()
{
    FollowStroke();
    FollowPlayer();
    FollowLava();
}

void SoundPresenter::FollowStroke()
{
    const CreateDrawMesh* drawer = _createDrawMesh.Get();
    const bool open = drawer && drawer->MeshObject() && drawer->PlayCount() == 0 && !drawer->GetPositionList().empty();
    const bool finished = drawer && drawer->PlayCount() > 0;
    if (open && !_isDrawing) {
        _isDrawing = true;
        _lastLength = drawer->Length();
        _drawVoice = Sound::Play(Sound::kDraw, {.gain = DrawGain(_lastLength, false),
                                                 .rate = DrawRate(_lastLength),
                                                 .loop = true});
    }
    // Also runs in the update that started the tone; the length then equals the last one, so the
    // tone begins at the quiet level.
    if (_isDrawing && open) {
        const float length = drawer->Length();
        const bool growing = length > _lastLength;
        _lastLength = length;
        Sound::Set(_drawVoice, DrawGain(length, growing), DrawRate(length));
    }
    // Reached when the stroke is finished, but also when its mesh or the drawer is gone, so the
    // loop cannot outlive the stroke.
    if (_isDrawing && !open) {
        _isDrawing = false;
        Sound::Stop(_drawVoice, 0.04);
        _drawVoice = 0;
    }
    // Does not ask whether the tone was playing, so a stroke opened and finished between two
    // updates still gets its release sound. The flag is not reset in this class.
    if (finished && !_isReleased) {
        _isReleased = true;
        Sound::Play(Sound::kRelease, {.gain = 0.6f});
    }
}

void SoundPresenter::FollowPlayer()
{
    const PlayerPresenter* player = _playerPresenter.Get();
    if (player && player->IsStarted() && !_isLanded) {
        _isLanded = true;
        Sound::Landed();
    }
}

void SoundPresenter::FollowLava()
{
    const engine::GameObject* magma = _objMagma.Get();
    if (!magma) {
        return;
    }
    const float height = magma->transform().Position().y;
    const double dt = engine::Engine::Current().GetClock().deltaTime;
    // The first height is only a starting point; measured against the initial 0 it would look like
    // a sudden rise.
    if (!_hasLavaHeight) {
        _hasLavaHeight = true;
        _lavaHeight = height;
        return;
    }
    const float rise = height - _lavaHeight;
    _lavaHeight = height;
    // The height was already taken over above, so movement during a pause does not count as speed
    // afterwards. Returning here also keeps the division below from a zero dt.
    if (dt <= 0.0) {
        // Paused (the settings panel, the debug window): the rumble holds its breath too.
        if (_isRumbling) {
            Sound::Set(_rumbleVoice, 0.0f, 1.0f);
        }
        return;
    }
    const float speed = static_cast<float>(rise / dt);
    if (rise > 1e-5f) {
        _lavaStill = 0.0;
        if (!_isRumbling) {
            _isRumbling = true;
            _rumbleVoice = Sound::Play(Sound::kRumble, {.gain = RumbleGain(speed), .loop = true});
        } else {
            Sound::Set(_rumbleVoice, RumbleGain(speed), 1.0f);
        }
    } else if (_isRumbling) {
        // Only an unbroken stillness counts, since a rise sets it back to 0. At 60 updates a
        // second the hold lasts about nine of them, which bridges short gaps without restarting
        // the loop.
        _lavaStill += dt;
        if (_lavaStill >= kRumbleHold) {
            _isRumbling = false;
            Sound::Stop(_rumbleVoice, 0.6);
            _rumbleVoice = 0;
        }
    }
}

void SoundPresenter::OnDisable()
{
    Sound::Stop(_drawVoice, 0.04);
    Sound::Stop(_rumbleVoice, 0.3);
    _drawVoice = 0;
    _rumbleVoice = 0;
    // With these cleared, a later update can start the loops afresh; the released and landed flags
    // stay, so those sounds are not repeated.
    _isDrawing = false;
    _isRumbling = false;
}

void SoundPresenter::DumpState(nlohmann::json& out) const
{
    out["isDrawing"] = _isDrawing;
    out["isReleased"] = _isReleased;
    out["isLanded"] = _isLanded;
    out["isRumbling"] = _isRumbling;
}

} // namespace PEL::Presenter
