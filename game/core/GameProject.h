#pragma once

#include <memory>
#include <string>

namespace engine {
class Container;
class SceneManager;
} // namespace engine

namespace game {

/// What StartProject gives: the run's project container, or why there is none.
struct ProjectStart {
    std::shared_ptr<engine::Container> container;
    std::string error;
};

/// Reads the scenario's scene names from the content folder, then builds the run's project
/// container on `scenes` (see CoreComponentsInstaller). Call it after every scene is registered
/// and before the first scene is loaded. A content file that cannot be read or is malformed gives
/// no container and an error naming the file and the field.
ProjectStart StartProject(engine::SceneManager& scenes);

} // namespace game
