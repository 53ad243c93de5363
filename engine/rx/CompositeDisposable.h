#pragma once

#include <cstddef>
#include <memory>

#include "engine/rx/Disposable.h"

namespace engine::rx {

/// A bag of subscriptions that end together. Dispose() ends every entry and every later Add; Clear()
/// ends the entries but keeps the bag usable. The bag disposes itself when it is destroyed, so a
/// bag held by an owner never lets a callback outlive that owner.
class CompositeDisposable {
public:
    CompositeDisposable();
    ~CompositeDisposable();
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;

    /// Adds an entry; if the bag is already disposed, the entry is disposed at once.
    void Add(Disposable disposable);
    /// Ends every entry, now and for every later Add. Idempotent.
    void Dispose();
    /// Ends every entry present now; the bag stays open for new ones.
    void Clear();
    bool IsDisposed() const;
    /// Entries that have not ended yet (disposed or completed entries do not count).
    std::size_t Count() const;

    /// The bag as a disposable, e.g. to nest it in another bag or tie it to a component.
    Disposable AsDisposable() const;

private:
    class Core;
    std::shared_ptr<Core> _core;
};

} // namespace engine::rx
