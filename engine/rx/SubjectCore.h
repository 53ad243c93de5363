#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/rx/Disposable.h"
#include "engine/rx/Observer.h"

namespace engine::rx::detail {

/// The shared state of a Subject or ReactiveProperty: the list of observers and the delivery
/// loop. Observers added during a delivery first get the next value; observers removed during a
/// delivery get nothing more, even later in the same delivery. A delivery may start another one
/// (a subscriber writing to the stream it listens to); the inner one runs to its end first.
template <class T>
class SubjectCore : public std::enable_shared_from_this<SubjectCore<T>> {
public:
    SubjectCore() = default;
    SubjectCore(const SubjectCore&) = delete;
    SubjectCore& operator=(const SubjectCore&) = delete;

    /// Adds an observer and returns the handle that removes it. If `replay` is given, that value is
    /// delivered to the new observer alone, right after it was added. After completion the observer
    /// gets the completion at once; after Close it gets nothing.
    Disposable Add(Observer<T> observer, const T* replay = nullptr)
    {
        if (_completed) {
            observer.OnCompleted();
            return {};
        }
        if (_closed) {
            return {};
        }
        const std::uint64_t id = _nextId++;
        _entries.push_back(std::make_unique<Entry>(Entry{id, std::move(observer), true}));
        Entry* entry = _entries.back().get();
        Disposable handle(std::make_shared<Subscription>(this->weak_from_this(), id));
        if (replay != nullptr) {
            Delivering delivering(*this);
            entry->observer.OnNext(*replay);
        }
        return handle;
    }

    void Next(const T& value)
    {
        if (_completed || _closed) {
            return;
        }
        Delivering delivering(*this);
        // Only the observers present now; entries stay in place until the outermost delivery ends.
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry* entry = _entries[i].get();
            if (entry->live) {
                entry->observer.OnNext(value);
            }
        }
    }

    void Complete()
    {
        if (_completed || _closed) {
            return;
        }
        _completed = true;
        Delivering delivering(*this);
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry* entry = _entries[i].get();
            if (entry->live) {
                entry->live = false;
                entry->observer.OnCompleted();
            }
        }
    }

    /// The owner went away: every observer is dropped without completion.
    void Close()
    {
        _closed = true;
        for (auto& entry : _entries) {
            entry->live = false;
        }
        if (_depth == 0) {
            Compact();
        }
    }

    bool IsCompleted() const { return _completed; }

    std::size_t ObserverCount() const
    {
        std::size_t live = 0;
        for (const auto& entry : _entries) {
            live += entry->live ? 1 : 0;
        }
        return live;
    }

private:
    struct Entry {
        std::uint64_t id;
        Observer<T> observer;
        bool live;
    };

    /// Removes one observer when disposed; does nothing once the core is gone.
    class Subscription final : public IDisposable {
    public:
        Subscription(std::weak_ptr<SubjectCore> core, std::uint64_t id) : _core(std::move(core)), _id(id) {}

    protected:
        void OnDispose() override
        {
            if (std::shared_ptr<SubjectCore> core = _core.lock()) {
                core->Remove(_id);
            }
        }

    private:
        std::weak_ptr<SubjectCore> _core;
        std::uint64_t _id;
    };

    /// Marks a delivery in progress; it keeps the core alive (the owner may be destroyed by a
    /// subscriber) and tidies the list when the outermost delivery ends.
    struct Delivering {
        explicit Delivering(SubjectCore& core) : keep(core.shared_from_this()) { ++keep->_depth; }
        ~Delivering()
        {
            if (--keep->_depth == 0) {
                keep->Compact();
            }
        }
        std::shared_ptr<SubjectCore> keep;
    };

    void Remove(std::uint64_t id)
    {
        for (auto& entry : _entries) {
            if (entry->id == id) {
                entry->live = false;
            }
        }
        if (_depth == 0) {
            Compact();
        }
    }

    void Compact()
    {
        // The removed entries are moved out and freed last, with the list already consistent:
        // freeing an observer may dispose other subscriptions of this same core.
        std::vector<std::unique_ptr<Entry>> removed;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (_entries[i]->live) {
                if (kept != i) {
                    _entries[kept] = std::move(_entries[i]);
                }
                ++kept;
            } else {
                removed.push_back(std::move(_entries[i]));
            }
        }
        _entries.resize(kept);
    }

    std::vector<std::unique_ptr<Entry>> _entries;
    std::uint64_t _nextId = 1;
    int _depth = 0;
    bool _completed = false;
    bool _closed = false;
};

} // namespace engine::rx::detail
