#pragma once

// How many rooms may be asked for: at most `max_rooms` at this server, `per_address` rooms
// open for one address (those it created that still live here), and rooms created at
// `per_minute` for one address (rate_limit.h). A create is reserved before the rooms are asked
// (they may answer later) and settled with the room it made, or none.

#include "server/rate_limit.h"
#include "server/rooms/lobby.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace tessarin::server {

struct RoomLimits {
    int max_rooms = 0;   // 0: no cap
    int per_address = 0; // 0: no cap
    int per_minute = 0;  // 0: no limit
};

class RoomQuota {
public:
    explicit RoomQuota(RoomLimits limits) : limits_(limits), rate_(limits.per_minute) {}

    enum class Refusal { none, full, address, rate };
    // Reserves one create for `address` at `now`, `rooms` being the rooms here now; `held`
    // says which rooms are still open here.
    Refusal reserve(const std::string& address, Millis now, std::size_t rooms,
                    const std::function<bool(RoomId)>& held);
    // The reserved create made room `id` (0: none).
    void settle(const std::string& address, RoomId id);
    // Forgets the rooms no longer held here (closed, or all their seats elsewhere), and the
    // rates of addresses quiet for a minute.
    void prune(const std::function<bool(RoomId)>& held, Millis now);

private:
    struct Address {
        std::set<RoomId> rooms;
        int pending = 0;
    };
    RoomLimits limits_;
    RateLimit rate_;
    std::map<std::string, Address> addresses_;
    int pending_ = 0;
};

} // namespace tessarin::server
