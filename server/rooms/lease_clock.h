#pragma once

// When an instance counts itself the authority of a shared room (server/store/README.md), and
// what it asks Redis on each tick. The lease lasts kLease from when Redis set it, which is no
// earlier than when the instance sent the call: so the instance counts itself holder until the
// send time of its last answered take or renewal plus kLease, less kLeaseMargin for clocks that
// run apart, and never from an answer's arrival. One call is out at a time. Pure: the caller
// brings the time (any steady clock) and sends the calls.

#include "server/rooms/pace.h"

namespace tessarin::server {

inline constexpr Millis kLease{6000};
inline constexpr Millis kLeaseTick{2000};
inline constexpr Millis kLeaseMargin{500};

class LeaseClock {
public:
    enum class Ask { none, take, renew };

    // The tick at `now`: renew while holding, else take; none while a call is out.
    Ask tick(Millis now);
    // The answer to the call sent at the last tick: whether the lease is this instance's.
    void answered(bool held);
    // That call failed (Redis could not be asked): the lease counts on until it runs out.
    void failed();
    // The lease was released or handed on.
    void released();

    bool holds(Millis now) const { return held_ && now < valid_until_; }
    bool asking() const { return asking_; }

private:
    bool asking_ = false;
    Millis sent_{0};
    bool held_ = false;
    Millis valid_until_{0};
};

} // namespace tessarin::server
