/*
 * Builds one-shot streams that queue nothing until Subscribe, when each subscriber gets a
 * DelayLine holding its own single callback.
 */
#include "engine/rx/Timer.h"

#include <memory>

namespace engine::rx {

Observable<Unit> Timer(double seconds, bool unscaled)
{
    return Observable<Unit>::Create([seconds, unscaled](Observer<Unit> observer) -> Disposable {
        auto line = std::make_shared<detail::DelayLine>();
        // If binding fails, the subscriber gets an empty handle and neither a value nor a
        // completion.
        if (!line->Bind(seconds, unscaled, "Timer")) {
            return {};
        }
        // The queued callback owns the observer; the handle only cancels.
        line->Post([observer] {
            observer.OnNext(Unit{});
            observer.OnCompleted();
        });
        return Disposable::Create([line] { line->CancelAll(); });
    });
}

Observable<Unit> TimerMs(double milliseconds, bool unscaled) { return Timer(milliseconds / 1000.0, unscaled); }

} // namespace engine::rx
