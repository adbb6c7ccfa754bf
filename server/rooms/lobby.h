#pragma once

// All rooms of a server, in memory: creating a room (with its invite token and short code),
// joining it by token or by code, resuming a seat by its resume token, and closing rooms whose
// resume window ran out. Short-code joins are limited per address (kCodeTries a minute), so
// that the 30 bits of a code cannot be guessed from one address; the 128-bit tokens need no
// limit.

#include "online/protocol/messages.h"
#include "server/rooms/room.h"
#include "server/rooms/tokens.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessarin::server {

inline constexpr int kCodeTries = 10;
inline constexpr Millis kCodeWindow{60'000};

using RoomId = std::uint64_t;

struct SeatRef {
    RoomId room = 0;
    int player = 0;
};

// What create, join or resume gave: a seat (and the seat message, sent before the room's
// own messages in `out`), or an error; or, when the rooms cannot be reached for now, neither
// (the connection closes asking the client to try again later).
struct Seating {
    SeatRef seat;
    online::Seat message;
    online::ErrorCode error = online::ErrorCode::order;
    bool unavailable = false;
    bool ok() const { return seat.player != 0; }
};

class Lobby {
public:
    // Both sources must outlive the lobby.
    Lobby(rules::RandomSource& deals, ByteSource& bytes);

    Seating create(Outbox& out);
    Seating join_token(const std::string& token, Outbox& out);
    Seating join_code(const std::string& code, const std::string& address, Millis now, Outbox& out);
    Seating resume(const std::string& token, Outbox& out);

    Room* room(RoomId id);
    std::size_t rooms() const { return rooms_.size(); }
    bool holds(RoomId id) const { return rooms_.contains(id); }

    // Forgets a room once closed (its tokens and code go with it).
    void forget_if_closed(RoomId id);
    // Closes the rooms whose resume window ran out (each with what it sends) and forgets them;
    // forgets old code tries too.
    std::vector<std::pair<RoomId, Outbox>> expire(Millis now);
    // Closes every room (server shutdown), each with what it sends.
    std::vector<std::pair<RoomId, Outbox>> shut_down();

private:
    struct Entry {
        std::unique_ptr<Room> room;
        std::string token;
        std::string code;
        std::array<std::string, 2> resume;
    };
    struct Tries {
        Millis since{0};
        int count = 0;
    };
    Seating seat_in(RoomId id, int player) const;
    Seating join(RoomId id, Outbox& out);
    void forget(std::unordered_map<RoomId, Entry>::iterator it);

    rules::RandomSource& deals_;
    ByteSource& bytes_;
    RoomId next_id_ = 1;
    std::unordered_map<RoomId, Entry> rooms_;
    std::unordered_map<std::string, RoomId> by_token_;
    std::unordered_map<std::string, RoomId> by_code_;
    std::unordered_map<std::string, SeatRef> by_resume_;
    std::map<std::string, Tries> code_tries_;
};

} // namespace tessarin::server
