/*
 * Ties a cancellation source to a component's end through a destroy listener.
 */
#include "engine/tasks/CancellationSource.h"

#include "engine/scene/Component.h"

namespace engine {

void CancellationSource::CancelOnDestroy(Component& component) const
{
    // Captures the shared state, not `this`: the local source in TokenOnDestroy() is gone long
    // before the listener runs.
    component.AddDestroyListener([state = _state] { state->Cancel(); });
}

CancellationToken TokenOnDestroy(Component& component)
{
    CancellationSource source;
    source.CancelOnDestroy(component);
    return source.Token();
}

} // namespace engine
