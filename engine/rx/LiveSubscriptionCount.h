#pragma once

#include <cstddef>

namespace engine::rx {

/// Subscriptions made with Subscribe() that have not ended yet, over the whole process. A
/// subscription ends when it is disposed, when its stream completes, or when its source goes
/// away. A chain of operators (`a.Where(...).Delay(...).Subscribe(...)`) is one subscription.
/// Main thread only, like the rest of the reactive core.
std::size_t LiveSubscriptionCount();

namespace detail {
/// Book-keeping for LiveSubscriptionCount; called by the subscriber side of every subscription.
void SubscriptionStarted();
void SubscriptionEnded();
} // namespace detail

} // namespace engine::rx
