#pragma once

#include <memory>

namespace engine {
struct Sprite;
}

namespace PEL::Presenter {

/// The finger the pointer shows: a finger pointing up and to the left, drawn into a 150 x 300
/// pixel texture at 100 pixels a unit (1.5 x 3 units), pivot in the middle. Its fingertip is the
/// top-left corner, which InputPointer's sprite offset of (0.75, -1.5) x scale puts on the pointer.
/// Not `drawn` (a run without a renderer, where nothing is looked at), the sprite is one shared
/// clear picture of the finger's size and name.
std::shared_ptr<engine::Sprite> CreateFingerSprite(bool drawn);

/// Draws the finger's pixels now, on the calling thread (about a million instructions), for a
/// start that has a thread to spare meanwhile; CreateFingerSprite then takes them (or waits for
/// them if they are still being drawn).
void PrepareFingerSprite();

} // namespace PEL::Presenter
