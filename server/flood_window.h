#pragma once

// The flood limit of one connection: at most `limit` messages within any one second (a
// rolling window, not calendar seconds: a burst across a second's edge counts as one).

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace tessarin::server {

class FloodWindow {
public:
    using Millis = std::chrono::milliseconds;

    explicit FloodWindow(int limit) : times_(static_cast<std::size_t>(std::max(limit, 1))) {}

    // One message at `now` (any steady clock); false when it is one too many (not counted).
    bool take(Millis now) {
        Millis& oldest = times_[next_]; // of the last `limit` messages
        if (count_ == times_.size() && now - oldest < std::chrono::seconds(1)) {
            return false;
        }
        oldest = now;
        next_ = (next_ + 1) % times_.size();
        count_ = std::min(count_ + 1, times_.size());
        return true;
    }

private:
    std::vector<Millis> times_;
    std::size_t next_ = 0;
    std::size_t count_ = 0;
};

} // namespace tessarin::server
