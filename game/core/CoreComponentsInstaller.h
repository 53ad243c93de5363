#pragma once

#include <memory>
#include <string>

#include "game/flow/GameSceneHolder.h"
#include "game/flow/StoredKeys.h"

namespace engine {
class Container;
class SceneManager;
} // namespace engine

namespace PEL::Installer {

/// The project-wide composition root: the stored values, the scenario and the stage order, the
/// scene controller (created when the container is built, so its start-up task begins at once),
/// the cover fade, the run-wide flags and the screen commands. Its container lives for the run;
/// every scene container resolves from it what it does not bind itself.
class CoreComponentsInstaller {
public:
    /// The prefix of every key the stored-preferences wrapper writes.
    static constexpr const char* PlayerPrefsUniqueKey = SDM::StoredKeys::PlayerPrefsPrefix.data();

    explicit CoreComponentsInstaller(std::shared_ptr<GSM::GameSceneHolder> gameSceneHolder)
        : _gameSceneHolder(std::move(gameSceneHolder))
    {
    }

    /// The project bindings, in their fixed order (the order eager objects are created in).
    void InstallBindings(engine::Container& container) const;

    /// Makes the run's project container with these bindings, makes it the scene manager's
    /// project container and builds it. Call it before the first scene is loaded.
    std::shared_ptr<engine::Container> BuildProjectContainer(engine::SceneManager& scenes) const;

private:
    std::shared_ptr<GSM::GameSceneHolder> _gameSceneHolder;
};

} // namespace PEL::Installer
