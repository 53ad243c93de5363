#pragma once

#include <memory>

#include "engine/rx/CompositeDisposable.h"
#include "engine/scene/Component.h"

namespace ZUQ::Presenter {

/// Ends the scene's registered subscriptions (the scene's disposable bag) when the scene goes.
class SceneDisposer final : public engine::Component {
public:
    void OnInject(engine::Container& container) override;
    void OnDestroy() override;

private:
    std::shared_ptr<engine::rx::CompositeDisposable> _disposable;
};

} // namespace ZUQ::Presenter
