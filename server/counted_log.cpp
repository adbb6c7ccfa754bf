#include "server/counted_log.h"

namespace tessarin::server {

void CountedLog::refused(Millis now, const std::string& line) {
    if (!active_) {
        active_ = true;
        since_ = now;
        count_ = 0;
        log_.warning() << line;
        return;
    }
    ++count_;
}

void CountedLog::tick(Millis now) {
    if (!active_ || now - since_ < std::chrono::minutes(1)) {
        return;
    }
    if (count_ == 0) {
        active_ = false;
        return;
    }
    log_.warning() << count_ << " more in the last minute: " << what_;
    since_ = now;
    count_ = 0;
}

} // namespace tessarin::server
