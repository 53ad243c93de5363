/*
 * Takes the scene's bag when injected and disposes it on destruction; without a bag, destruction
 * does nothing.
 */
#include "game/core/SceneDisposer.h"

#include "engine/di/Container.h"

namespace ZUQ::Presenter {

void SceneDisposer::OnInject(engine::Container& container)
{
    _disposable = container.Resolve<engine::rx::CompositeDisposable>();
}

void SceneDisposer::OnDestroy()
{
    if (_disposable) {
        _disposable->Dispose();
    }
}

} // namespace ZUQ::Presenter
