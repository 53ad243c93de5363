#include "game/player/HeadColliderPresenter.h"

#include "engine/physics/Collision.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "game/player/PlayerPresenter.h"
#include "game/sound/SoundCues.h"

namespace PEL::Presenter {

void HeadColliderPresenter::OnCreate()
{
    _sphereCollider = engine::Handle<engine::SphereCollider>(gameObject().GetComponent<engine::SphereCollider>());
}

void HeadColliderPresenter::OnCollisionEnter(const engine::Collision& collision)
{
    engine::SphereCollider* sphere = _sphereCollider.Get();
    // Only the head's own sphere counts, and only once (two touches in one step find it off).
    if (!sphere || !sphere->Enabled() || collision.thisCollider != sphere) {
        return;
    }
    if (!collision.gameObject || !collision.gameObject->CompareTag("Line")) {
        return;
    }
    sphere->SetEnabled(false);
    Sound::HeadHit();
    if (PlayerPresenter* player = _playerPresenter.Get()) {
        player->Die();
    }
}

} // namespace PEL::Presenter
