#pragma once

#include <memory>

namespace engine {
struct Sprite;
}

namespace PEL::Presenter {

/// The RELOAD button's picture: a white circular arrow on a clear ground, 96 x 96 pixels, drawn
/// once a run and shared.
std::shared_ptr<engine::Sprite> ReloadIcon();

/// Starts drawing the picture on another thread, for a start that has other work meanwhile;
/// ReloadIcon then takes it.
void PrepareReloadIcon();

} // namespace PEL::Presenter
