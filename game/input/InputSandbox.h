#pragma once

#include <string_view>

namespace engine {
class SceneManager;
}

namespace PEL::Presenter {

/// The name of the developer scene that tries out the game scene's input on its own.
inline constexpr std::string_view kInputSandboxSceneName = "InputSandbox";

/// Registers "InputSandbox": the game scene's input wiring (phase holder, input dispatcher, tap
/// streams and their presenter, the finger pointer) under a main camera, starting in Ready, with
/// a readout of the phase and the taps and a "Ready" button that returns to Ready. A press beside
/// the button starts play; a press on it does not.
void RegisterInputSandbox(engine::SceneManager& scenes);

} // namespace PEL::Presenter
