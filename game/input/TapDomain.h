/*
 * Carries taps from the input behaviour to their listeners through three separate subjects, one
 * for each kind of tap. The streams do not check each other: a move or finish can come without a
 * start, and their order is the caller's.
 */
#pragma once

#include <glm/vec3.hpp>

#include "engine/di/Interfaces.h"
#include "engine/rx/Subject.h"
#include "game/input/ITap.h"

namespace PEL::Domain {

/// The tap streams of one game scene: the playing input behaviour pushes the pointer into them.
class TapDomain final : public ITap {
public:
    using Interfaces = engine::Interfaces<ITap>;

    TapDomain() = default;

    void StartTap(const glm::vec3& mousePosition) { _startTapSubject.OnNext(mousePosition); }
    void MoveTap(const glm::vec3& mousePosition) { _moveTapSubject.OnNext(mousePosition); }
    void FinishTap(const glm::vec3& mousePosition) { _finishTapSubject.OnNext(mousePosition); }

    // Listeners get the observable side only; pushing values stays with the three methods above.
    engine::rx::Observable<glm::vec3> ObservableStartTap() const override { return _startTapSubject.AsObservable(); }
    engine::rx::Observable<glm::vec3> ObservableMoveTap() const override { return _moveTapSubject.AsObservable(); }
    engine::rx::Observable<glm::vec3> ObservableFinishTap() const override { return _finishTapSubject.AsObservable(); }

private:
    engine::rx::Subject<glm::vec3> _startTapSubject;
    engine::rx::Subject<glm::vec3> _moveTapSubject;
    engine::rx::Subject<glm::vec3> _finishTapSubject;
};

} // namespace PEL::Domain
