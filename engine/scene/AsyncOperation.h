#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Progress of a deferred engine operation (a scene load or unload). Completion callbacks run
/// once, synchronously, when the operation completes; one added after completion runs at once.
class AsyncOperation {
public:
    bool IsDone() const { return _done; }
    bool Succeeded() const { return _done && _error.empty(); }
    const std::string& Error() const { return _error; }

    void OnCompleted(std::function<void()> callback)
    {
        if (_done) {
            callback();
        } else {
            _callbacks.push_back(std::move(callback));
        }
    }

    /// Completes the operation (once); an empty error means success.
    void Complete(std::string error = {})
    {
        if (_done) {
            return;
        }
        _done = true;
        _error = std::move(error);
        auto callbacks = std::move(_callbacks);
        for (auto& callback : callbacks) {
            callback();
        }
    }

private:
    bool _done = false;
    std::string _error;
    std::vector<std::function<void()>> _callbacks;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

} // namespace engine
