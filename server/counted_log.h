#pragma once

// One kind of refusal in the log while it lasts: the first one is written at once, those
// after it are counted and written as one line a minute ("1234 more in the last minute: ..."),
// so that a flood of refusals leaves the log readable.

#include "server/log.h"

#include <chrono>
#include <string>

namespace tessarin::server {

class CountedLog {
public:
    using Millis = std::chrono::milliseconds;

    // `what` ends the minute's line: "connections refused: the server holds its cap".
    CountedLog(Log& log, std::string what) : log_(log), what_(std::move(what)) {}

    // One refusal at `now`; `line` is its own log line, written when it is the first for a
    // minute.
    void refused(Millis now, const std::string& line);
    // Once a second: writes the minute's count once a minute has passed since the last line.
    void tick(Millis now);

private:
    Log& log_;
    std::string what_;
    bool active_ = false;
    Millis since_{0};
    long count_ = 0;
};

} // namespace tessarin::server
