#include "platform/loop/frame_pacer.h"
#include "tests/platform/support/fake_clock.h"

#include <gtest/gtest.h>

namespace tessarin::platform {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;

TEST(FramePacer, IdleCallerPresentsExactlyOncePerPeriod) {
    FakeClock clock;
    FramePacer pacer(clock, 16ms);
    const Clock::time_point start = clock.now();
    for (int i = 0; i < 10; ++i) {
        pacer.wait();
        EXPECT_EQ(clock.now() - start, i * 16ms);
    }
}

TEST(FramePacer, ALateFrameKeepsTheGridSoTheAverageStaysOnePeriod) {
    FakeClock clock;
    FramePacer pacer(clock, 16ms);
    const Clock::time_point start = clock.now();
    pacer.wait();
    clock.advance(16ms + 10ms); // this frame's work ran long
    pacer.wait();               // late: no sleep
    EXPECT_EQ(clock.now() - start, 26ms);
    pacer.wait(); // back on the grid
    EXPECT_EQ(clock.now() - start, 32ms);
}

TEST(FramePacer, AFrameLateByMoreThanAPeriodStartsANewGrid) {
    FakeClock clock;
    FramePacer pacer(clock, 16ms);
    const Clock::time_point start = clock.now();
    pacer.wait();
    clock.advance(100ms);
    pacer.wait();
    pacer.wait();
    EXPECT_EQ(clock.now() - start, 116ms); // no burst of catch-up frames
}

TEST(FramePacer, AfterAPresentThatWaitedItselfTheNextSlotIsOnePeriodLater) {
    FakeClock clock;
    FramePacer pacer(clock, 16ms);
    const Clock::time_point start = clock.now();
    pacer.restart_after(start + 5ms);
    pacer.wait();
    EXPECT_EQ(clock.now() - start, 21ms);
}

TEST(FramePacer, RefreshRateZeroMeansSixtyHertz) {
    EXPECT_EQ(refresh_period_of(0), std::chrono::nanoseconds(16'666'666));
    EXPECT_EQ(refresh_period_of(75), std::chrono::nanoseconds(13'333'333));
}

} // namespace
} // namespace tessarin::platform
