// When an instance counts itself a shared room's authority (server/rooms/lease_clock.h): from
// the send time of its last answered take or renewal, never from the answer's arrival, and
// not past the lease when Redis cannot be asked.

#include "server/rooms/lease_clock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin::server {
namespace {

using Ask = LeaseClock::Ask;

// One step of a clock's life: a tick at `at` (with the ask it must make), then its answer.
struct Step {
    Millis at;
    Ask ask;
    enum Answer { held, not_held, failed } answer;
};

TEST(LeaseClock, HoldsFromTheSendTimeOfItsLastAnsweredCallForTheLeaseLessTheMargin) {
    const Millis held_for = kLease - kLeaseMargin;
    const struct {
        const char* what;
        std::vector<Step> steps;
        Millis holds_until; // holds just before, not at (0: never holds after the steps)
    } cases[] = {
        {"taken", {{Millis{1000}, Ask::take, Step::held}}, Millis{1000} + held_for},
        {"taken by another", {{Millis{1000}, Ask::take, Step::not_held}}, Millis{0}},
        {"renewed on every tick",
         {{Millis{0}, Ask::take, Step::held},
          {kLeaseTick, Ask::renew, Step::held},
          {kLeaseTick * 2, Ask::renew, Step::held}},
         kLeaseTick * 2 + held_for},
        // Redis cannot be asked: the lease runs out where the last renewal left it.
        {"renewals failing",
         {{Millis{0}, Ask::take, Step::held},
          {kLeaseTick, Ask::renew, Step::failed},
          {kLeaseTick * 2, Ask::renew, Step::failed}},
         held_for},
        {"renewed too late: another holds it",
         {{Millis{0}, Ask::take, Step::held}, {kLeaseTick, Ask::renew, Step::not_held}},
         Millis{0}},
        // Past its time a holder takes again (Redis may have let it go meanwhile).
        {"taken again after running out",
         {{Millis{0}, Ask::take, Step::held}, {kLease, Ask::take, Step::held}},
         kLease + held_for},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LeaseClock clock;
        for (const Step& s : c.steps) {
            EXPECT_EQ(clock.tick(s.at), s.ask) << "at " << s.at.count();
            switch (s.answer) {
            case Step::held:
                clock.answered(true);
                break;
            case Step::not_held:
                clock.answered(false);
                break;
            case Step::failed:
                clock.failed();
                break;
            }
        }
        if (c.holds_until == Millis{0}) {
            EXPECT_FALSE(clock.holds(c.steps.back().at));
        } else {
            EXPECT_TRUE(clock.holds(c.holds_until - Millis{1}));
            EXPECT_FALSE(clock.holds(c.holds_until));
        }
    }
}

// An answer that arrives late counts from when its call was sent: a renewal sent at 2 s and
// answered at 5 s holds until 2 s + the lease, less the margin.
TEST(LeaseClock, ALateAnswerCountsFromItsCallAndOneCallIsOutAtATime) {
    LeaseClock clock;
    ASSERT_EQ(clock.tick(Millis{0}), Ask::take);
    clock.answered(true);
    ASSERT_EQ(clock.tick(Millis{2000}), Ask::renew);
    EXPECT_EQ(clock.tick(Millis{4000}), Ask::none) << "a second call while one is out";
    clock.answered(true); // arrives at 5 s
    EXPECT_TRUE(clock.holds(Millis{2000} + kLease - kLeaseMargin - Millis{1}));
    EXPECT_FALSE(clock.holds(Millis{2000} + kLease - kLeaseMargin));

    clock.released();
    EXPECT_FALSE(clock.holds(Millis{2500}));
    EXPECT_EQ(clock.tick(Millis{2500}), Ask::take);
}

} // namespace
} // namespace tessarin::server
