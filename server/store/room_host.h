#pragma once

// One shared room at one instance (README.md): its copy, rebuilt from the log and kept up by
// the events the instance's LogFollower reads; the room's lease, taken and renewed on the
// caller's ticks; and the requests of the instance's players, carried out here while this
// instance holds the lease (RoomAuthority: each change written before it is applied) or
// forwarded to the holder, whose answer the instance's channel brings. Every event applied
// goes to `deliver` with what it sends; the caller sends its own players' part. The Redis
// client must outlive the host; a host may be destroyed with calls pending (as when its
// instance stops).

#include "rules/random_source.h"
#include "server/rooms/lease_clock.h"
#include "server/rooms/room.h"
#include "server/rooms/room_authority.h"
#include "server/store/room_asks.h"
#include "server/store/room_log.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessarin::server::store {

struct HostClocks {
    std::function<Millis()> wall;   // the rooms' time: the same on every instance
    std::function<Millis()> steady; // the lease's
};

class RoomHost {
public:
    using Deliver = std::function<void(const Outbox&)>;
    // A request carried out: done with the room at answer.events, or its player's answer.
    using Done = std::function<void(const RoomAnswer&)>;

    RoomHost(RedisClient& redis, std::string room, std::string instance, rules::RandomSource& deals,
             HostClocks clocks, Deliver deliver, RoomLogOptions options = {});
    ~RoomHost();
    RoomHost(const RoomHost&) = delete;
    RoomHost& operator=(const RoomHost&) = delete;

    const Room& room() const;
    bool holds() const;

    // A new room here: the lease taken, the deal written and applied; false if not.
    void open(std::function<void(bool)> done);
    // Reads the log after the copy's last event and applies it.
    void catch_up(std::function<void(bool)> done);
    // Events the instance's follower read from the log.
    void on_events(const std::vector<RoomEvent>& events);
    // A request of a player at this instance (ask.from is this instance, ask.request its own
    // number, unique here).
    void request(RoomAsk ask, Done done);
    // An answer heard on this instance's channel.
    void on_answer(const RoomAnswer& answer);
    // Every kLeaseTick for a room with a player here: the lease taken or renewed; a holder
    // also reads the requests forwarded to it.
    void tick();
    // The holder reads the requests forwarded to it (when told there are new ones).
    void poll_asks();
    // The holder closes the room when a seat has been away for the whole resume window.
    void expire();
    // The holder marks lost a seat that the room has connected while no instance holds its
    // key (the instance of its line died or stopped renewing it): the other player is told.
    // A seat resumed meanwhile is on a new line, which this does not end.
    void check_seats();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace tessarin::server::store
