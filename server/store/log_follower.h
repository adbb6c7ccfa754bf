#pragma once

// Follows the logs of an instance's rooms (README.md) on a connection of its own: one XREAD
// BLOCK over all of them at a time, each from the last event handed on, so that each room's
// events come in order and each once. Following another room, or one room no longer, wakes
// the read (CLIENT UNBLOCK on the instance's command connection) so that it starts again at
// once. A follower may be destroyed with a read pending; the clients must outlive it.

#include "server/rooms/room_event.h"
#include "server/store/redis_client.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessarin::server::store {

class LogFollower {
public:
    // The events of one room, in order, after the last ones handed on.
    using OnEvents = std::function<void(const std::string& room, std::vector<RoomEvent> events)>;
    // The follower stopped: the reader's line is lost, or a log holds an entry that is no
    // event. Follow again with a new follower (from the rooms' last events).
    using OnError = std::function<void(const std::string& error)>;

    // `reader` is for this follower alone (it blocks); `commands` wakes it. Both connected.
    LogFollower(RedisClient& reader, RedisClient& commands, OnEvents on_events, OnError on_error,
                std::string prefix = "tessarin:",
                std::chrono::milliseconds block = std::chrono::seconds(5));
    ~LogFollower();
    LogFollower(const LogFollower&) = delete;
    LogFollower& operator=(const LogFollower&) = delete;

    // Follows a room's log after event `after` (or from there again).
    void follow(const std::string& room, std::int64_t after);
    void unfollow(const std::string& room);
    bool following(const std::string& room) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace tessarin::server::store
