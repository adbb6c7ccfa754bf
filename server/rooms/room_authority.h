#pragma once

// The side of a shared room's lease holder (server/store/README.md): the requests of the
// room's players (from this instance or forwarded by others) carried out one at a time, each
// change first tried on a copy of the room, its events written to the log, and only then
// applied to the room and sent. Pure: the caller appends the events, reads the log and
// reports back.

#include "online/protocol/messages.h"
#include "server/rooms/room.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessarin::server {

struct RoomRequest {
    enum class Kind { join, resume, lost, name, move, leave, expire };
    Kind kind = Kind::move;
    int player = 0;           // the seat it comes from (join: 2; expire: none)
    std::string name;         // name
    online::MoveRequest move; // move
    Millis at{0};             // when the holder took it: the time the room is given
    std::int64_t line = 0;    // lost: the seat's line that ended (Room::line; 0: whichever)
    std::string from;         // the instance that asked (empty: the holder itself)
    std::int64_t id = 0;      // that instance's number for it
};

// Carries the request out on the room, as the room's own methods do; false when the room
// refused a join or a resume (the seat is taken, or the room closed).
bool carry_out(Room& room, const RoomRequest& request, Outbox& out);

struct Decision {
    RoomRequest request;
    std::vector<RoomEvent> events; // to be written, in order; none: the request changed nothing
    Outbox answer;                 // when it made no events: what it sent (to its player alone)
    bool accepted = false; // a join or resume that took its seat (else true when it made events)
};

class RoomAuthority {
public:
    // The room must outlive the authority; it is changed only by written() (and by the
    // caller applying the log's events after a write that was not done).
    explicit RoomAuthority(Room& room) : room_(room) {}

    void ask(RoomRequest request) { queue_.push_back(std::move(request)); }
    std::size_t waiting() const { return queue_.size(); }
    bool writing() const { return writing_.has_value(); }

    // The next request decided on the room as it is, while no events are being written:
    // its events are to be written (then written() or not_written()); a request that made
    // none is answered at once and the next may be decided. Nothing while writing or idle.
    std::optional<Decision> next();
    // The events being written are in the log: applied to the room, `out` gets what they send.
    void written(Outbox& out);
    // They are not (the log held other events, which the caller applies to the room before
    // the next decision): the request is decided again first.
    void not_written();
    // The lease is lost: the request being written and those waiting, in order, to be
    // forwarded to the new holder.
    std::deque<RoomRequest> give_up();

private:
    Room& room_;
    std::deque<RoomRequest> queue_;
    std::optional<Decision> writing_;
};

} // namespace tessarin::server
