/*
 * Routes the jump animation's events from the animator on this object: take-off goes on to
 * PlayerPresenter, while freezing and resuming only change the playback speed here.
 */
#include "game/player/PlayerJumpEvent.h"

#include "engine/anim/Animator.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "game/player/PlayerPresenter.h"

namespace PEL::Presenter {

void PlayerJumpEvent::OnCreate()
{
    _animator = engine::Handle<engine::Animator>(gameObject().GetComponent<engine::Animator>());
    engine::Animator* animator = _animator.Get();
    if (!animator) {
        engine::Log::Error("PlayerJumpEvent on \"" + gameObject().Path() + "\": no Animator on this object");
        return;
    }
    animator->SetEventHandler("OnJump", [this] { OnJump(); });
    animator->SetEventHandler("OnStop", [this] { OnStop(); });
    animator->SetEventHandler("OnPlay", [this] { OnPlay(); });
}

void PlayerJumpEvent::OnJump()
{
    if (PlayerPresenter* player = _playerPresenter.Get()) {
        player->OnJump();
    }
}

void PlayerJumpEvent::OnStop()
{
    // Speed 0 holds the tuck pose, so the clip cannot go on by itself; PlayerPresenter sets the
    // speed back to 1 when it detects the fall.
    if (engine::Animator* animator = _animator.Get()) {
        animator->SetSpeed(0.0f);
    }
}

void PlayerJumpEvent::OnPlay()
{
    if (engine::Animator* animator = _animator.Get()) {
        animator->SetSpeed(1.0f);
    }
}

} // namespace PEL::Presenter
