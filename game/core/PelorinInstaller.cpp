/*
 * Prepares the game scene in two steps: InstallOn creates its container with the bindings, then
 * adds the object whose component takes the disposable bag from that container.
 */
#include "game/core/PelorinInstaller.h"

#include "engine/di/Container.h"
#include "engine/rx/CompositeDisposable.h"
#include "engine/scene/Scene.h"
#include "game/core/GamePhaseDomain.h"
#include "game/core/SceneDisposer.h"
#include "game/screens/PelorinScreenDomain.h"

#include "game/input/PelorinInputDomain.h"
#include "game/input/TapDomain.h"

namespace PEL::Installer {

void PelorinInstaller::InstallBindings(engine::Container& container) const
{
    // Subscribers and SceneDisposer must get the same bag, hence the caching: with a new bag for
    // each request, SceneDisposer would dispose one that holds none of their subscriptions.
    container.Bind<engine::rx::CompositeDisposable>().AsCached();
    container.BindInterfacesTo<GPM::GamePhaseDomain>().AsCached();
    container.Bind<Domain::PelorinInputDomain>().AsCached().NonLazy();
    container.BindInterfacesAndSelfTo<Domain::TapDomain>().AsCached();
    container.BindInterfacesTo<Domain::PelorinScreenDomain>().AsCached();
}

std::shared_ptr<engine::Container> PelorinInstaller::InstallOn(engine::Scene& scene)
{
    std::shared_ptr<engine::Container> container =
        engine::Container::CreateForScene(scene, [](engine::Container& c) { PelorinInstaller().InstallBindings(c); });
    scene.CreateObject("SceneDisposer").AddComponent<ZUQ::Presenter::SceneDisposer>();
    return container;
}

} // namespace PEL::Installer
