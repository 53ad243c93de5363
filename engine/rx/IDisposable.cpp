/*
 * Ends an object once, running its teardown and then its stored hooks.
 */
#include "engine/rx/IDisposable.h"

#include <utility>

namespace engine::rx {

void IDisposable::Dispose()
{
    if (_disposed) {
        return;
    }
    // Set before the teardown, so a nested Dispose() returns at once and a hook registered
    // meanwhile runs immediately.
    _disposed = true;
    OnDispose();
    auto hooks = std::exchange(_whenDisposed, {});
    for (auto& hook : hooks) {
        if (hook) {
            hook();
        }
    }
}

void IDisposable::WhenDisposed(std::function<void()> hook)
{
    if (!hook) {
        return;
    }
    if (_disposed) {
        hook();
        return;
    }
    _whenDisposed.push_back(std::move(hook));
}

} // namespace engine::rx
