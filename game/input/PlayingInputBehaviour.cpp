/*
 * Turns the pointer state of each frame into calls on the tap streams, with z fixed at 0.
 */
#include "game/input/PlayingInputBehaviour.h"

#include "engine/loop/Engine.h"

namespace PEL::Domain {

PlayingInputBehaviour::PlayingInputBehaviour(std::shared_ptr<TapDomain> tapDomain)
    : _camera(engine::Camera::Main()), _tapDomain(std::move(tapDomain))
{
}

void PlayingInputBehaviour::Update()
{
    const engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine || !_tapDomain) {
        return;
    }
    const engine::PointerState pointer = engine->Pointer();
    const glm::vec3 position(pointer.position.x, pointer.position.y, 0.0f);
    // Start goes first and finish last, so a press and release within one frame still reach the
    // streams in that order.
    if (pointer.pressed) {
        _tapDomain->StartTap(position);
    }
    if (pointer.held) {
        _tapDomain->MoveTap(position);
    }
    if (pointer.released) {
        _tapDomain->FinishTap(position);
    }
}

} // namespace PEL::Domain
