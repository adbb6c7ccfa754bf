/*
 * Stores no token count: a bucket is one time, which each granted take moves an interval nearer to
 * now.
 */
#include "server/rate_limit.h"

#include <algorithm>

namespace tessarin::server {

namespace {
constexpr std::chrono::microseconds kMinute = std::chrono::minutes(1);
}

std::chrono::microseconds RateLimit::interval() const {
    return kMinute / per_minute_;
}

bool RateLimit::take(const std::string& key, Millis now) {
    if (per_minute_ <= 0) {
        return true;
    }
    const std::chrono::microseconds at = now;
    const auto [it, fresh] = empty_since_.try_emplace(key, at - kMinute);
    auto& since = it->second;
    // With 10 per minute the interval is 6 s: ten takes at once move a new key's time from a
    // minute ago to now, and the eleventh waits 6 s.
    since = std::max(since, at - kMinute);
    if (at - since < interval()) {
        return false;
    }
    since += interval();
    return true;
}

void RateLimit::forget_full(Millis now) {
    const std::chrono::microseconds at = now;
    std::erase_if(empty_since_, [&](const auto& e) { return at - e.second >= kMinute; });
}

} // namespace tessarin::server
