#pragma once

#include <memory>

#include "engine/di/Inject.h"
#include "engine/rx/CompositeDisposable.h"
#include "engine/rx/Disposable.h"
#include "game/core/IGamePhasePresenter.h"
#include "game/core/PelorinGamePhase.h"
#include "game/input/IInputBehaviour.h"

namespace engine {
class Container;
}

namespace PEL::Domain {

/// The input dispatcher of one game scene: follows the phase, holds the input behaviour of the
/// phase (Ready and Playing have one, every other phase none) and runs it once a frame. Made by
/// the scene container, eagerly, so that it hears the phase from the scene's start.
class PelorinInputDomain final {
public:
    using Inject = engine::Inject<engine::Container, GPM::IGamePhasePresenter, engine::rx::CompositeDisposable>;

    /// Keeps the container to create behaviours through, then subscribes UpdateInputBehaviour to
    /// the phase (the current one arrives at once) and the per-frame step to the every-frame
    /// stream (first run: the next frame). Both subscriptions go into `disposable`, the scene's
    /// bag, and end when it is disposed; they also end when the dispatcher goes.
    PelorinInputDomain(std::shared_ptr<engine::Container> diContainer,
                       std::shared_ptr<GPM::IGamePhasePresenter> gamePhasePresenter,
                       std::shared_ptr<engine::rx::CompositeDisposable> disposable);
    ~PelorinInputDomain();
    PelorinInputDomain(const PelorinInputDomain&) = delete;
    PelorinInputDomain& operator=(const PelorinInputDomain&) = delete;

    /// Drops the current behaviour, then installs a fresh one made through the container for
    /// Ready and Playing. Runs on every phase notification.
    void UpdateInputBehaviour(Definition::PelorinGamePhase phase);

    /// The installed behaviour, or null (for tests and dumps).
    std::shared_ptr<const IInputBehaviour> InputBehaviour() const { return _inputBehaviour; }

private:
    /// The per-frame step: runs the installed behaviour, if any.
    void UpdateFrame();

    std::shared_ptr<engine::Container> _diContainer;
    std::shared_ptr<IInputBehaviour> _inputBehaviour;
    engine::rx::Disposable _phaseSubscription;
    engine::rx::Disposable _frameSubscription;
};

} // namespace PEL::Domain
