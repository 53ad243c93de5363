#include "engine/rx/Disposable.h"

#include <utility>

#include "engine/rx/CompositeDisposable.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine::rx {
namespace {

/// Runs an action on the first Dispose().
class ActionDisposable final : public IDisposable {
public:
    explicit ActionDisposable(std::function<void()> action) : _action(std::move(action)) {}

protected:
    void OnDispose() override
    {
        auto action = std::exchange(_action, nullptr);
        if (action) {
            action();
        }
    }

private:
    std::function<void()> _action;
};

} // namespace

Disposable Disposable::Create(std::function<void()> action)
{
    return Disposable(std::make_shared<ActionDisposable>(std::move(action)));
}

void Disposable::Dispose() const
{
    // A copy: disposing may free the place this handle lives in (a bag, a capture).
    if (std::shared_ptr<IDisposable> impl = _impl) {
        impl->Dispose();
    }
}

Disposable Disposable::AddTo(Component& component) const
{
    if (IsDisposed()) {
        return *this;
    }
    // The component's listener keeps the subscription alive until the component goes away; if the
    // subscription is disposed first, the listener is removed, so nothing is left behind on a
    // component that lives on.
    const int listenerId = component.AddDestroyListener([impl = _impl] { impl->Dispose(); });
    _impl->WhenDisposed([owner = Handle<Component>(component), listenerId] {
        if (Component* live = owner.Get()) {
            live->RemoveDestroyListener(listenerId);
        }
    });
    return *this;
}

Disposable Disposable::AddTo(CompositeDisposable& bag) const
{
    bag.Add(*this);
    return *this;
}

} // namespace engine::rx
