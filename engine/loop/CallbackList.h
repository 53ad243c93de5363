#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace engine {

/// An ordered list of callbacks. Adding or removing during a call is safe: callbacks added
/// during a call first run on the next one, removed ones do not run again.
template <class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    // Moved out first: freeing a callback may run destructors that remove other callbacks here.
    ~CallbackList() { auto entries = std::exchange(_entries, {}); }

    int Add(Callback callback)
    {
        const int id = _nextId++;
        _entries.push_back({id, std::move(callback), true});
        return id;
    }

    void Remove(int id)
    {
        for (auto& entry : _entries) {
            if (entry.id == id) {
                entry.live = false;
            }
        }
        if (_depth == 0) {
            Compact();
        }
    }

    void Invoke(Args... args)
    {
        ++_depth;
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (_entries[i].live) {
                // Called in place: a callback that removes itself is only marked until the outermost
                // call ends, and one added meanwhile goes to the end of the deque, which moves no
                // other entry.
                _entries[i].callback(args...);
            }
        }
        --_depth;
        if (_depth == 0) {
            Compact();
        }
    }

    std::size_t Count() const
    {
        std::size_t live = 0;
        for (const auto& entry : _entries) {
            live += entry.live ? 1 : 0;
        }
        return live;
    }

private:
    struct Entry {
        int id;
        Callback callback;
        bool live;
    };

    void Compact() { std::erase_if(_entries, [](const Entry& e) { return !e.live; }); }

    std::deque<Entry> _entries;
    int _nextId = 1;
    int _depth = 0;
};

} // namespace engine
