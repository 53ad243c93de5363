/*
 * Turns a button's click callbacks into a stream. Nothing is registered until someone subscribes,
 * and each subscription holds the id that removes its own callback again.
 */
#include "game/screens/OnClickAsObservable.h"

#include "engine/rx/Disposable.h"
#include "engine/rx/Observer.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"

namespace Util {

engine::rx::Observable<engine::rx::Unit> OnClickAsObservable(engine::Button& button)
{
    const engine::Handle<engine::Button> target(button);
    return engine::rx::Observable<engine::rx::Unit>::Create(
        [target](engine::rx::Observer<engine::rx::Unit> observer) -> engine::rx::Disposable {
            // The handle is looked up afresh here and on disposal, because the button may be
            // destroyed in between.
            engine::Button* live = target.Get();
            if (!live) {
                return {};
            }
            const int id = live->OnClick().Add([observer] { observer.OnNext(engine::rx::Unit{}); });
            return engine::rx::Disposable::Create([target, id] {
                if (engine::Button* still = target.Get()) {
                    still->OnClick().Remove(id);
                }
            });
        });
}

} // namespace Util
