#pragma once

// The reactive core in one include: streams, subjects, reactive properties, operators, timers,
// the every-frame stream, disposables and lifetime ties.
#include "engine/rx/CompositeDisposable.h"
#include "engine/rx/Disposable.h"
#include "engine/rx/EveryUpdate.h"
#include "engine/rx/IReadOnlyReactiveProperty.h"
#include "engine/rx/LiveSubscriptionCount.h"
#include "engine/rx/Observable.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Timer.h"
#include "engine/rx/Unit.h"
