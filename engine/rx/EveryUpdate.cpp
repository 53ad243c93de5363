#include "engine/rx/EveryUpdate.h"

#include <memory>

#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"

namespace engine::rx {

Observable<std::int64_t> EveryUpdate()
{
    return Observable<std::int64_t>::Create([](Observer<std::int64_t> observer) -> Disposable {
        Engine* engine = Engine::TryCurrent();
        if (engine == nullptr) {
            Log::Error("EveryUpdate: no engine is running; the stream will deliver nothing");
            return {};
        }
        // The token lives in the registered callback, which dies with the engine's list: while it
        // can be seen, the engine is there to remove the callback from.
        auto registered = std::make_shared<char>(0);
        const int id = engine->EveryFrame().Add(
            [registered, observer](std::int64_t frame) { observer.OnNext(frame); });
        return Disposable::Create([engine, id, token = std::weak_ptr<char>(registered)] {
            if (!token.expired()) {
                engine->EveryFrame().Remove(id);
            }
        });
    });
}

} // namespace engine::rx
