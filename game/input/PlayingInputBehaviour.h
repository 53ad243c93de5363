#pragma once

#include <memory>

#include "engine/di/Inject.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "game/input/IInputBehaviour.h"
#include "game/input/TapDomain.h"

namespace PEL::Domain {

/// Input of the Playing phase: publishes the pointer's press, hold and release as taps.
class PlayingInputBehaviour final : public IInputBehaviour {
public:
    using Inject = engine::Inject<TapDomain>;

    /// Takes the main camera of the moment (kept, not used further).
    explicit PlayingInputBehaviour(std::shared_ptr<TapDomain> tapDomain);

    /// Three independent checks, in order: pressed this frame publishes a start tap, held a move
    /// tap, released this frame a finish tap. A press frame publishes start and move.
    void Update() override;

private:
    engine::Handle<engine::Camera> _camera;
    std::shared_ptr<TapDomain> _tapDomain;
};

} // namespace PEL::Domain
