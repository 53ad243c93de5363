#pragma once

#include "engine/di/Interfaces.h"
#include "engine/rx/Subject.h"
#include "game/flow/ISceneFade.h"

namespace Core::Domain {

/// The fade service: FadeIn and FadeOut each push one event to their stream.
class SceneFadeDomain final : public ISceneFade {
public:
    using Interfaces = engine::Interfaces<ISceneFade>;

    engine::rx::Observable<engine::rx::Unit> ObservableFadeIn() const override { return _fadeInSubject; }
    engine::rx::Observable<engine::rx::Unit> ObservableFadeOut() const override { return _fadeOutSubject; }

    void FadeIn() { _fadeInSubject.OnNext(); }
    void FadeOut() { _fadeOutSubject.OnNext(); }

private:
    engine::rx::Subject<engine::rx::Unit> _fadeInSubject;
    engine::rx::Subject<engine::rx::Unit> _fadeOutSubject;
};

} // namespace Core::Domain
