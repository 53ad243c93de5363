#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
/// What a cancellation source and its tokens share: the flag and the callbacks to run on cancel.
struct CancellationState {
    bool cancelled = false;
    std::uint64_t nextId = 1;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks;

    /// Sets the flag and runs the callbacks registered so far, once; a callback that throws is logged.
    void Cancel();
};
} // namespace detail

/// A callback registered on a token; unregisters it when reset or destroyed. Move-only.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<detail::CancellationState> state, std::uint64_t id)
        : _state(std::move(state)), _id(id)
    {
    }
    CancellationRegistration(CancellationRegistration&& other) noexcept
        : _state(std::move(other._state)), _id(std::exchange(other._id, 0))
    {
    }
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept
    {
        if (this != &other) {
            Reset();
            _state = std::move(other._state);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { Reset(); }

    /// Unregisters the callback (it will not run); harmless if it ran or the source is gone.
    void Reset();

private:
    std::weak_ptr<detail::CancellationState> _state;
    std::uint64_t _id = 0;
};

/// The observing side of a CancellationSource, passed by value into waits. A default token can
/// never be cancelled.
class CancellationToken {
public:
    CancellationToken() = default;

    /// A token that is never cancelled (same as a default one).
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const { return _state && _state->cancelled; }
    /// False for a token without a source.
    bool CanBeCancelled() const { return _state != nullptr; }
    /// Throws OperationCancelledError if cancellation was requested.
    void ThrowIfCancellationRequested() const;

    /// Runs `callback` once when the token is cancelled, synchronously inside Cancel(); at once if it
    /// already is. Keep the registration for as long as the callback may run.
    [[nodiscard]] CancellationRegistration Register(std::function<void()> callback) const;

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : _state(std::move(state)) {}

    std::shared_ptr<detail::CancellationState> _state;
};

} // namespace engine
