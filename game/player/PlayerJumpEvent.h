#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Animator;
}

namespace PEL::Presenter {

class PlayerPresenter;

/// On the character's animated model: receives the jump animation's events ("OnJump",
/// "OnStop", "OnPlay") from the animator on its own object.
class PlayerJumpEvent final : public engine::Component {
public:
    /// Take-off: the character's jump impulse.
    void OnJump();
    /// Freezes the current pose (playback speed 0).
    void OnStop();
    /// Plays on (playback speed 1).
    void OnPlay();

    /// Finds the animator on this object and binds the three events to it.
    void OnCreate() override;

    // Set by the scene.
    engine::Handle<PlayerPresenter> _playerPresenter;

private:
    engine::Handle<engine::Animator> _animator;
};

} // namespace PEL::Presenter
