#pragma once

#include <functional>
#include <memory>

#include "engine/rx/IDisposable.h"

namespace engine {
class Component;
}

namespace engine::rx {

class CompositeDisposable;

/// A handle to a subscription (or anything else that can be ended). Copies and moves refer to the
/// same subscription. Dropping the handle does not end the subscription: call Dispose(), or tie it
/// to a lifetime with AddTo. Disposing twice, or after the source went away, is harmless. An empty
/// handle (default-constructed or moved from) reads as disposed.
class Disposable {
public:
    Disposable() = default;
    explicit Disposable(std::shared_ptr<IDisposable> impl) : _impl(std::move(impl)) {}

    /// A disposable that runs `action` once, on the first Dispose().
    static Disposable Create(std::function<void()> action);

    /// Ends the subscription (once; later calls do nothing).
    void Dispose() const;
    /// True once disposed or ended on its own, and for an empty handle.
    bool IsDisposed() const { return !_impl || _impl->IsDisposed(); }
    /// The shared form, for bags and lifetime ties (nullptr for an empty handle).
    const std::shared_ptr<IDisposable>& Shared() const { return _impl; }

    /// Ends the subscription when `component` goes away (after its OnDestroy). Disposing first
    /// removes the tie from the component. Returns this handle for chaining.
    Disposable AddTo(Component& component) const;
    /// Puts the subscription in `bag`: it ends when the bag is disposed or cleared (at once if
    /// the bag is already disposed). Returns this handle for chaining.
    Disposable AddTo(CompositeDisposable& bag) const;

private:
    std::shared_ptr<IDisposable> _impl;
};

} // namespace engine::rx
