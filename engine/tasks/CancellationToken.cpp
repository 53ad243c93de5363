/*
 * Runs registered callbacks once when a shared flag is set. Tokens add callbacks under an id, and
 * a registration keeps that id with a weak pointer, so it can remove its entry without keeping the
 * state alive.
 */
#include "engine/tasks/CancellationToken.h"

#include <exception>
#include <string>

#include "engine/platform/Log.h"
#include "engine/tasks/OperationCancelledError.h"

namespace engine {

void detail::CancellationState::Cancel()
{
    if (cancelled) {
        return;
    }
    // Set before the callbacks run, so that a nested Cancel() returns at once and a nested
    // Register() calls its callback directly.
    cancelled = true;
    // Callbacks may register (they then run at once) or unregister others: run from a moved-out list.
    auto running = std::move(callbacks);
    callbacks.clear();
    for (auto& [id, callback] : running) {
        if (!callback) {
            continue;
        }
        // Caught per callback, so one failure doesn't keep the rest from running.
        try {
            callback();
        } catch (const std::exception& error) {
            Log::Error(std::string("A cancellation callback failed: ") + error.what());
        } catch (...) {
            Log::Error("A cancellation callback failed: unknown error");
        }
    }
}

void CancellationRegistration::Reset()
{
    if (auto state = _state.lock()) {
        for (auto& entry : state->callbacks) {
            if (entry.first == _id) {
                entry.second = nullptr;
            }
        }
        std::erase_if(state->callbacks, [](const auto& entry) { return !entry.second; });
    }
    _state.reset();
    _id = 0;
}

void CancellationToken::ThrowIfCancellationRequested() const
{
    if (IsCancellationRequested()) {
        throw OperationCancelledError();
    }
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const
{
    if (!_state || !callback) {
        return {};
    }
    // Nothing is stored here, so the registration is empty. An exception from the callback reaches
    // the caller, whereas Cancel() logs it.
    if (_state->cancelled) {
        callback();
        return {};
    }
    // Ids start at 1, which leaves 0 for an empty registration.
    const std::uint64_t id = _state->nextId++;
    _state->callbacks.emplace_back(id, std::move(callback));
    return CancellationRegistration(_state, id);
}

} // namespace engine
