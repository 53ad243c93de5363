#include "engine/rx/CompositeDisposable.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine::rx {

class CompositeDisposable::Core final : public IDisposable {
public:
    void Add(Disposable disposable)
    {
        if (disposable.IsDisposed()) {
            return;
        }
        if (DisposeCalled()) {
            disposable.Dispose();
            return;
        }
        // Entries that ended on their own are dropped now and then, so a long-lived bag that
        // collects short-lived subscriptions does not grow without bound.
        if (_entries.size() >= _pruneAt) {
            std::erase_if(_entries, [](const Disposable& d) { return d.IsDisposed(); });
            _pruneAt = std::max<std::size_t>(kMinPrune, _entries.size() * 2);
        }
        _entries.push_back(std::move(disposable));
    }

    void Clear()
    {
        // Taken out first: an entry's teardown may add to or clear this bag.
        auto entries = std::exchange(_entries, {});
        for (const Disposable& entry : entries) {
            entry.Dispose();
        }
    }

    std::size_t Count() const
    {
        return static_cast<std::size_t>(
            std::count_if(_entries.begin(), _entries.end(), [](const Disposable& d) { return !d.IsDisposed(); }));
    }

protected:
    void OnDispose() override { Clear(); }

private:
    static constexpr std::size_t kMinPrune = 16;
    std::vector<Disposable> _entries;
    std::size_t _pruneAt = kMinPrune;
};

CompositeDisposable::CompositeDisposable() : _core(std::make_shared<Core>()) {}

CompositeDisposable::~CompositeDisposable() { _core->Dispose(); }

void CompositeDisposable::Add(Disposable disposable) { _core->Add(std::move(disposable)); }

void CompositeDisposable::Dispose() { _core->Dispose(); }

void CompositeDisposable::Clear() { _core->Clear(); }

bool CompositeDisposable::IsDisposed() const { return _core->IsDisposed(); }

std::size_t CompositeDisposable::Count() const { return _core->Count(); }

Disposable CompositeDisposable::AsDisposable() const { return Disposable(_core); }

} // namespace engine::rx
