#pragma once

// Rates per key (an address): a token bucket of `per_minute` tokens for each key, refilled
// evenly over a minute, so that a key may spend a whole minute's allowance at once and then
// one token every 60 s / per_minute. 0 per minute: no limit.

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace tessarin::server {

class RateLimit {
public:
    using Millis = std::chrono::milliseconds;

    explicit RateLimit(int per_minute) : per_minute_(per_minute) {}

    // Takes one token of `key` at `now` (any steady clock); false when it has none left.
    bool take(const std::string& key, Millis now);
    // Forgets the keys whose bucket is full again (they are as if never seen).
    void forget_full(Millis now);
    std::size_t keys() const { return empty_since_.size(); }

private:
    std::chrono::microseconds interval() const;

    int per_minute_;
    // Each bucket kept as the time it was last empty: at most a minute ago.
    std::unordered_map<std::string, std::chrono::microseconds> empty_since_;
};

} // namespace tessarin::server
