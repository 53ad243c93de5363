#pragma once

#include <functional>
#include <vector>

namespace engine::rx {

/// Something that can be ended once: a subscription, a bag of them, a pending delivery. Shared
/// through `std::shared_ptr<IDisposable>` (usually inside a Disposable). Dispose() is idempotent;
/// subclasses put their teardown in OnDispose(), which runs exactly once.
class IDisposable {
public:
    IDisposable() = default;
    virtual ~IDisposable() = default;
    IDisposable(const IDisposable&) = delete;
    IDisposable& operator=(const IDisposable&) = delete;

    /// Ends it. The first call runs OnDispose(), then the WhenDisposed hooks; later calls do nothing.
    void Dispose();
    /// True once disposed; a subscription also reports true once it ended on its own (its stream
    /// completed or its source went away).
    virtual bool IsDisposed() const { return _disposed; }
    /// Runs `hook` when it is disposed (at once if it already is). Used to unhook lifetime ties.
    void WhenDisposed(std::function<void()> hook);

protected:
    /// The teardown, run once by the first Dispose().
    virtual void OnDispose() = 0;
    bool DisposeCalled() const { return _disposed; }

private:
    std::vector<std::function<void()>> _whenDisposed;
    bool _disposed = false;
};

} // namespace engine::rx
