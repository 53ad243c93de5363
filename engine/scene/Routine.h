#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

struct Clock;
class Component;

/// A frame-loop routine: a coroutine owned by a component that waits in seconds of scaled time,
/// in seconds of unscaled time or in frames. Start it with Component::StartRoutine.
///
///     engine::Routine Blink() { co_await engine::WaitForSeconds{0.5}; Hide(); }
class Routine {
public:
    struct promise_type {
        double wakeTime = 0.0;
        bool unscaled = false;
        std::int64_t wakeFrame = 0;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : _handle(handle) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(_handle, {}); }

private:
    void Reset()
    {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

/// Waits this many seconds of scaled game time (stands still at time scale 0); always at least
/// until the next frame.
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits this many seconds of unscaled time; always at least until the next frame.
struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits `frames` frames (1: resume in the next frame's routine phase).
struct WaitFrames {
    std::int64_t frames = 1;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

/// Runs the routines of every component, once a frame, in the order they were started.
class RoutineRunner {
public:
    explicit RoutineRunner(const Clock& clock);
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    void Start(Component& owner, Routine routine);
    /// Resumes every routine that is due; ends those whose owner is gone or stopped them.
    void Resume();
    std::size_t Count() const { return _entries.size(); }
    void Clear();

private:
    struct Entry {
        Routine::Handle handle;
        Handle<Component> owner;
        std::uint32_t epoch;
    };
    bool IsLive(const Entry& entry) const;

    const Clock& _clock;
    std::vector<Entry> _entries;
};

} // namespace engine
