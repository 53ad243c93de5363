#pragma once

#include <memory>

namespace engine {
class Container;
class Scene;
} // namespace engine

namespace PEL::Installer {

/// The composition root of the game scene: per load, a disposable bag, a phase holder starting in
/// WaitStart, the input dispatcher (created when the container is built), the tap streams and the
/// screen commands on that phase holder. Everything else comes from the project container.
class PelorinInstaller {
public:
    /// The scene bindings, in their fixed order; all cached, so one object each per scene load.
    void InstallBindings(engine::Container& container) const;

    /// For the game scene's builder: gives `scene` its container (a child of the project
    /// container) with these bindings, and the "SceneDisposer" object that empties the bag when
    /// the scene goes. The scene's components are injected from it before their creation hooks.
    static std::shared_ptr<engine::Container> InstallOn(engine::Scene& scene);
};

} // namespace PEL::Installer
