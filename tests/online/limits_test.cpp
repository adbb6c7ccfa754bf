// The server's limits as pure logic: the flood window, the rates per address, the rooms'
// quota and the counted log lines.

#include "server/counted_log.h"
#include "server/flood_window.h"
#include "server/rate_limit.h"
#include "server/room_quota.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace tessarin::server {
namespace {

using Millis = std::chrono::milliseconds;

// A burst across a second's edge counts as one: 50 messages in the last 50 ms of a second and
// one more at its start are 51 within one second.
TEST(FloodWindow, CountsAnyOneSecondNotCalendarSeconds) {
    FloodWindow window(50);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(window.take(Millis{950 + i})) << i;
    }
    EXPECT_FALSE(window.take(Millis{1000}));
    EXPECT_FALSE(window.take(Millis{1949})) << "the burst is less than a second old";
    EXPECT_TRUE(window.take(Millis{1950})) << "the burst's first message is a second old";
    EXPECT_FALSE(window.take(Millis{1950}));

    // An even pace of 50 a second passes for ever.
    FloodWindow even(50);
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(even.take(Millis{20 * i})) << i;
    }
}

TEST(RateLimit, AMinutesAllowanceAtOnceThenAnEvenPacePerKey) {
    RateLimit rate(6); // one every 10 s
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(rate.take("a", Millis{1000})) << i;
    }
    EXPECT_FALSE(rate.take("a", Millis{1000}));
    EXPECT_TRUE(rate.take("b", Millis{1000})) << "another address has its own";
    EXPECT_FALSE(rate.take("a", Millis{10'999}));
    EXPECT_TRUE(rate.take("a", Millis{11'000}));
    EXPECT_FALSE(rate.take("a", Millis{11'000}));

    rate.forget_full(Millis{61'000});
    EXPECT_EQ(rate.keys(), 1U) << "b is full again, a is not";
    rate.forget_full(Millis{71'000});
    EXPECT_EQ(rate.keys(), 0U);

    RateLimit none(0);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(none.take("a", Millis{0}));
    }
}

TEST(RoomQuota, RoomsPerAddressInAllAndTheirRateEachRefuseWithTheirReason) {
    using R = RoomQuota::Refusal;
    RoomQuota quota({.max_rooms = 5, .per_address = 2, .per_minute = 3});
    std::set<RoomId> open;
    RoomId next = 1;
    const auto held = [&](RoomId id) { return open.contains(id); };
    const auto create = [&](const std::string& address, Millis at) {
        const R why = quota.reserve(address, at, open.size(), held);
        if (why == R::none) {
            open.insert(next);
            quota.settle(address, next++);
        }
        return why;
    };
    EXPECT_EQ(create("a", Millis{0}), R::none);
    EXPECT_EQ(create("a", Millis{0}), R::none);
    EXPECT_EQ(create("a", Millis{0}), R::address);
    // A pending create counts too: the rooms may answer later.
    EXPECT_EQ(quota.reserve("b", Millis{0}, open.size(), held), R::none);
    EXPECT_EQ(quota.reserve("b", Millis{0}, open.size(), held), R::none);
    EXPECT_EQ(quota.reserve("b", Millis{0}, open.size(), held), R::address);
    quota.settle("b", 0); // one made no room
    quota.settle("b", 0);

    // Closed rooms count no more (at once, before the next prune); the rate still holds.
    open.clear();
    EXPECT_EQ(create("a", Millis{0}), R::none);
    EXPECT_EQ(create("a", Millis{0}), R::rate) << "a fourth room within the minute";
    EXPECT_EQ(create("a", Millis{20'000}), R::none);

    // The server's cap, whoever asks.
    for (const char* address : {"c", "d", "e", "f"}) {
        create(address, Millis{20'000});
    }
    EXPECT_EQ(open.size(), 5U);
    EXPECT_EQ(create("g", Millis{20'000}), R::full);
    open.clear();
    quota.prune(held, Millis{200'000});
    EXPECT_EQ(create("g", Millis{200'000}), R::none);
}

TEST(CountedLog, TheFirstRefusalAtOnceTheRestAsOneLineAMinute) {
    std::ostringstream text;
    Log log(text, false);
    CountedLog counted(log, "connections refused");
    counted.refused(Millis{0}, "refused 1");
    for (int i = 0; i < 999; ++i) {
        counted.refused(Millis{i}, "refused again");
    }
    counted.tick(Millis{59'999});
    EXPECT_EQ(text.str(), "tessarin-server: refused 1\n");
    counted.tick(Millis{60'000});
    EXPECT_EQ(text.str(), "tessarin-server: refused 1\n"
                          "tessarin-server: 999 more in the last minute: connections refused\n");
    // A quiet minute ends it: the next refusal has its own line again.
    counted.tick(Millis{120'000});
    counted.refused(Millis{121'000}, "refused 2");
    EXPECT_NE(text.str().find("refused 2\n"), std::string::npos);
}

} // namespace
} // namespace tessarin::server
