/*
 * Keeps a process-wide tally, raised and lowered by paired calls.
 */
#include "engine/rx/LiveSubscriptionCount.h"

#include <cassert>

namespace engine::rx {
namespace {
std::size_t g_live = 0;
} // namespace

std::size_t LiveSubscriptionCount() { return g_live; }

namespace detail {
void SubscriptionStarted() { ++g_live; }

void SubscriptionEnded()
{
    assert(g_live > 0 && "SubscriptionEnded without a matching SubscriptionStarted");
    // With asserts compiled out, an unmatched end leaves 0 instead of wrapping the unsigned count.
    if (g_live > 0) {
        --g_live;
    }
}
} // namespace detail

} // namespace engine::rx
