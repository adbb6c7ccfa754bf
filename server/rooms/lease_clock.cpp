#include "server/rooms/lease_clock.h"

namespace tessarin::server {

LeaseClock::Ask LeaseClock::tick(Millis now) {
    if (asking_) {
        return Ask::none;
    }
    asking_ = true;
    sent_ = now;
    return holds(now) ? Ask::renew : Ask::take;
}

void LeaseClock::answered(bool held) {
    if (!asking_) {
        return;
    }
    asking_ = false;
    held_ = held;
    if (held) {
        valid_until_ = sent_ + kLease - kLeaseMargin;
    }
}

void LeaseClock::failed() {
    asking_ = false;
}

void LeaseClock::released() {
    held_ = false;
    valid_until_ = Millis{0};
}

} // namespace tessarin::server
