/*
 * Declares which object answers each project-wide request, then has the project container made
 * from those declarations. Most domains are bound through their interfaces, so users depend on
 * those and not on the concrete classes. The scene holder and the preferences wrapper are
 * ready-made instances; the container creates the others.
 */
#include "game/core/CoreComponentsInstaller.h"

#include "engine/di/Container.h"
#include "game/core/GlobalValueDomain.h"
#include "game/flow/CustomSceneManageDomain.h"
#include "game/flow/GameScenarioDomain.h"
#include "game/flow/LoadStageIndexProvideDomain.h"
#include "game/flow/SceneFadeDomain.h"
#include "game/flow/StageProgressDomain.h"
#include "game/flow/UniquePlayerPrefs.h"
#include "game/screens/PelorinScreenDomain.h"

#include "game/flow/WardrobeDomain.h"

namespace PEL::Installer {

void CoreComponentsInstaller::InstallBindings(engine::Container& container) const
{
    // The holder handed to the constructor, so code outside the container and code resolving from
    // it share one object.
    container.Bind<GSM::GameSceneHolder>().FromInstance(_gameSceneHolder).AsSingle();
    container.BindInterfacesTo<GSM::GameScenarioDomain>().AsSingle();
    // NonLazy because its start-up work must begin without waiting for somebody to resolve it.
    container.BindInterfacesTo<Domain::CustomSceneManageDomain>().AsSingle().NonLazy();
    // Bound under its own class too, so it can be resolved either way.
    container.BindInterfacesAndSelfTo<Core::Domain::SceneFadeDomain>().AsSingle();
    // The wrapper's one interface, to the instance made here with the project's key prefix.
    container.Bind<SDM::IPlayerPrefs>()
        .FromInstance(std::make_shared<SDM::UniquePlayerPrefs>(PlayerPrefsUniqueKey))
        .AsSingle();
    container.BindInterfacesTo<SDM::StageProgressDomain>().AsSingle();
    container.BindInterfacesTo<Domain::LoadStageIndexProvideDomain>().AsSingle();
    container.Bind<Core::GlobalValueDomain>().AsSingle();
    // Only resolvable where a phase holder is bound: scene components get the scene's binding.
    container.BindInterfacesTo<Domain::PelorinScreenDomain>().AsCached();
    container.BindInterfacesTo<Core::Domain::WardrobeDomain>().AsSingle();
}

std::shared_ptr<engine::Container> CoreComponentsInstaller::BuildProjectContainer(engine::SceneManager& scenes) const
{
    // The callback keeps a plain pointer to this installer, which must therefore be alive whenever
    // the container runs it.
    return engine::Container::CreateProject(scenes, [this](engine::Container& container) { InstallBindings(container); });
}

} // namespace PEL::Installer
