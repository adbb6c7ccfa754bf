#pragma once

// The rooms as the network side sees them: seats taken (create, join by token or code,
// resume), the messages of seated players, their connections lost, and what the rooms send
// back. One kind keeps every room in this server's memory (memory_rooms.h); another shares
// them with other instances through Redis (server/store/shared_rooms.h). Answers may come
// later than the call (after Redis answered), always on the caller's thread.

#include "server/rooms/lobby.h"

#include <functional>
#include <string>

namespace tessarin::server {

// Where the rooms' messages go: the network side, which holds the connections.
class RoomsSink {
public:
    virtual ~RoomsSink() = default;
    // A room's messages for its seats here; `closed`: the room is over (its seats' connections
    // end after the messages).
    virtual void deliver(RoomId room, const Outbox& out, bool closed) = 0;
    // The rooms cannot be reached for now: every seated connection closes, asked to come back
    // later (its client resumes).
    virtual void unavailable() = 0;
    // Why a seat's connection here is sent away.
    enum class Away {
        come_back, // the rooms took it for gone: its client resumes
        elsewhere, // its seat was resumed through another instance: its client stops
    };
    // This seat's connection here closes, for `why`.
    virtual void send_away(SeatRef seat, Away why) = 0;
};

class Rooms {
public:
    // A seat taken (and the room's messages for it, after the seat message) or refused.
    using Seated = std::function<void(Seating, Outbox)>;

    virtual ~Rooms() = default;
    virtual void set_sink(RoomsSink& sink) = 0;

    virtual void create(Seated done) = 0;
    virtual void join_token(const std::string& token, Seated done) = 0;
    virtual void join_code(const std::string& code, const std::string& address, Seated done) = 0;
    virtual void resume(const std::string& token, Seated done) = 0;

    // A seated player's name, move, sync request or leave; false when the seat has no room
    // here (nothing done).
    virtual bool act(SeatRef seat, const online::Message& message) = 0;
    // The seat's connection is gone.
    virtual void lost(SeatRef seat) = 0;
    // Once a second: rooms whose away seat did not come back in time close.
    virtual void tick() = 0;
    // The server stops: every room here ends or is handed on.
    virtual void shut_down() = 0;
    virtual std::size_t rooms() const = 0;
    // Whether the room is open here (with --redis: one of its seats is at this instance).
    virtual bool holds(RoomId room) const = 0;
};

} // namespace tessarin::server
