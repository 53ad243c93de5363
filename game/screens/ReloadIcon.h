#pragma once

#include <memory>

namespace engine {
struct Sprite;
}

namespace PEL::Presenter {

/// The RELOAD button's picture: a white circular arrow on a clear ground, 96 x 96 pixels, drawn
/// once a run and shared.
std::shared_ptr<engine::Sprite> ReloadIcon();

/// Draws the picture now, on the calling thread, for a start that has a thread to spare
/// meanwhile; ReloadIcon then takes it (or waits for it).
void PrepareReloadIcon();

} // namespace PEL::Presenter
