// Two Linux programs play one online game through a tessarin-server on 127.0.0.1
// (online_match.h).

#include "tests/e2e/online_match.h"

#include <gtest/gtest.h>

namespace tessarin::e2e {
namespace {

TEST(OnlinePlay, TwoProgramsPlayThroughTheServerAndTheCloseMarkIsToldOnTheOtherSide) {
    play_online_match({}, {}, "online");
}

} // namespace
} // namespace tessarin::e2e
