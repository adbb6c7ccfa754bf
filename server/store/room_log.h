#pragma once

// One room's log and lease in Redis (README.md): the events as a stream whose entry IDs are
// `0-<event number>`, and the lease of the instance that is the room's authority. Appends go
// through a script that writes an event only for the lease's holder and only right after the
// event before it, so that none is written twice or skipped. Every callback is called exactly
// once (as RedisClient's); a RoomLog may be destroyed with calls pending.

#include "server/rooms/room_event.h"
#include "server/store/redis_client.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::server::store {

// The event number of a log entry's ID `0-<n>`; 0 when it is no such ID.
std::int64_t event_number_of_id(std::string_view id);

struct RoomLogOptions {
    std::string prefix = "tessarin:";
    // How long a lease lasts after it was taken or renewed (the holder renews it every third).
    std::chrono::milliseconds lease{6000};
    // How long the room's log lasts after the lease was last taken or renewed.
    std::chrono::milliseconds keep{15 * 60 * 1000};
};

struct LeaseResult {
    bool held = false;  // this instance holds the lease now
    std::string holder; // who does (empty: nobody, after a release or a renewal too late)
    std::string error;  // Redis could not be asked (nothing known then)
    bool ok() const { return error.empty(); }
};

enum class AppendStatus {
    written,    // the event is the log's newest
    not_holder, // the lease is not this instance's: nothing written
    taken,      // the log holds an event of that number already: nothing written
    gap,        // the log ends before the event before it: nothing written
    failed,     // Redis could not be asked, or answered otherwise (error): unknown
};

struct AppendResult {
    AppendStatus status = AppendStatus::failed;
    std::int64_t last = 0; // the log's newest event number after the call (not for failed)
    std::string error;
};

struct LogRead {
    std::vector<RoomEvent> events; // in order, the ones read before any error
    std::string error;             // Redis could not be asked, or an entry is no event
    bool ok() const { return error.empty(); }
};

class RoomLog {
public:
    // `room` names the room's keys; `instance` is this instance's id (its lease's value). The
    // client must outlive the calls' callbacks (it calls them all before it goes).
    RoomLog(RedisClient& redis, std::string room, std::string instance,
            RoomLogOptions options = {});

    const std::string& log_key() const { return log_key_; }
    const std::string& lease_key() const { return lease_key_; }

    // Takes the lease when nobody holds it (SET NX PX); held also when this instance did.
    void take_lease(std::function<void(LeaseResult)> done);
    // Pushes the lease (and the log's expiry) on when this instance holds it.
    void renew_lease(std::function<void(LeaseResult)> done);
    // Gives the lease up when this instance holds it.
    void release_lease(std::function<void(LeaseResult)> done);

    // A seat's connection: the instance holding it says so in the seat's key, which lasts as
    // long as a lease and is renewed alike; the holder marks lost a seat whose key is gone
    // while the log says it is connected. Holding takes the key from any other instance (the
    // player's newest connection wins); claiming only when nobody has it (a seat being joined);
    // renewing and releasing only while this instance has it.
    void hold_seat(int player, std::function<void(LeaseResult)> done);
    void claim_seat(int player, std::function<void(LeaseResult)> done);
    void renew_seat(int player, std::function<void(LeaseResult)> done);
    void release_seat(int player, std::function<void(LeaseResult)> done);
    // Who holds each seat's connection (empty: nobody).
    void seat_holders(std::function<void(std::array<std::string, 2>, std::string error)> done);

    // Writes the event (its number must be the log's newest + 1) under the lease.
    void append(const RoomEvent& event, std::function<void(AppendResult)> done);
    // The events after event number `after`, in order (at most `count`, 0: all).
    void read(std::int64_t after, std::function<void(LogRead)> done, std::size_t count = 0);

private:
    RedisClient& redis_;
    std::string instance_;
    RoomLogOptions options_;
    std::string log_key_;
    std::string lease_key_;
    std::array<std::string, 2> seat_keys_;
};

} // namespace tessarin::server::store
