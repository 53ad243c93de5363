// What a request does the same way on the desktop (libcurl) and in a page (fetch): its settings,
// its time left and how it fails. The transfer itself lives in HttpRequest.cpp or HttpRequestWeb.cpp.

#include "engine/net/HttpRequestCommon.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/net/HttpRequest.h"

namespace engine {

namespace {
double g_pollWaitSeconds = 0.0;
bool g_settleAtSecondPoll = false;
} // namespace

bool net_detail::IsHttpsUrl(const std::string& url)
{
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) {
            return false;
        }
    }
    return true;
}

long net_detail::TimeoutMs(double seconds) { return std::max(1L, static_cast<long>(std::lround(seconds * 1000.0))); }

double HttpRequest::SecondsLeft() const
{
    if (IsDone()) {
        return 0.0;
    }
    const double left = std::chrono::duration<double>(_deadline - std::chrono::steady_clock::now()).count();
    return std::max(0.0, left);
}

void HttpRequest::SetPollWait(double seconds) { g_pollWaitSeconds = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0; }

double HttpRequest::PollWait() { return g_pollWaitSeconds; }

// A page cannot wait for its fetch inside a frame (its answer always comes between frames), so
// there the setting is kept for whoever reads it but a request ends when the network says.
void HttpRequest::SetSettleAtSecondPoll(bool settle) { g_settleAtSecondPoll = settle; }

bool HttpRequest::SettlesAtSecondPoll() { return g_settleAtSecondPoll; }

void HttpRequest::Fail(Failure failure, std::string error)
{
    _state = State::Failed;
    _failure = failure;
    _error = std::move(error);
    _body.clear();
    Release();
}

} // namespace engine
