#pragma once

#include <memory>

#include "engine/tasks/CancellationToken.h"

namespace engine {

class Component;

/// Requests cancellation of the waits that observe its tokens. Copies share one source.
class CancellationSource {
public:
    CancellationSource() : _state(std::make_shared<detail::CancellationState>()) {}

    CancellationToken Token() const { return CancellationToken(_state); }
    bool IsCancellationRequested() const { return _state->cancelled; }

    /// Cancels (once; later calls do nothing). Waits observing a token are queued to resume in the
    /// next task phase, where they throw OperationCancelledError; other registered callbacks run
    /// here, synchronously.
    void Cancel() { _state->Cancel(); }

    /// Cancels this source when `component` goes away (its destroy listeners run at the end of the
    /// frame it was destroyed in, and when its scene unloads or the engine shuts down).
    void CancelOnDestroy(Component& component) const;

private:
    std::shared_ptr<detail::CancellationState> _state;
};

/// A token cancelled when `component` goes away: tie a task's waits to the component that owns it.
/// Each call adds one destroy listener; keep the token rather than asking for it per wait.
CancellationToken TokenOnDestroy(Component& component);

} // namespace engine
