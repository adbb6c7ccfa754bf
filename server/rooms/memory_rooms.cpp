#include "server/rooms/memory_rooms.h"

#include <utility>
#include <variant>

namespace tessarin::server {

MemoryRooms::MemoryRooms(rules::RandomSource& deals, ByteSource& bytes, std::function<Millis()> now)
    : lobby_(deals, bytes), now_(std::move(now)) {}

void MemoryRooms::create(Seated done) {
    Outbox out;
    Seating seating = lobby_.create(out);
    done(std::move(seating), std::move(out));
}

void MemoryRooms::join_token(const std::string& token, Seated done) {
    Outbox out;
    Seating seating = lobby_.join_token(token, out);
    done(std::move(seating), std::move(out));
}

void MemoryRooms::join_code(const std::string& code, const std::string& address, Seated done) {
    Outbox out;
    Seating seating = lobby_.join_code(code, address, now_(), out);
    done(std::move(seating), std::move(out));
}

void MemoryRooms::resume(const std::string& token, Seated done) {
    Outbox out;
    Seating seating = lobby_.resume(token, out);
    done(std::move(seating), std::move(out));
}

bool MemoryRooms::act(SeatRef seat, const online::Message& message) {
    Room* room = lobby_.room(seat.room);
    if (room == nullptr) {
        return false;
    }
    Outbox out;
    const int p = seat.player;
    if (const auto* name = std::get_if<online::SetName>(&message)) {
        room->set_name(p, name->name, out);
    } else if (const auto* move = std::get_if<online::MoveRequest>(&message)) {
        room->move(p, *move, now_(), out);
    } else if (std::holds_alternative<online::SyncRequest>(message)) {
        room->sync(p, out);
    } else if (std::holds_alternative<online::Leave>(message)) {
        room->leave(p, out);
    }
    send(seat.room, out);
    return true;
}

void MemoryRooms::lost(SeatRef seat) {
    if (Room* room = lobby_.room(seat.room)) {
        Outbox out;
        room->connection_lost(seat.player, now_(), out);
        send(seat.room, out);
    }
}

void MemoryRooms::tick() {
    for (const auto& [room, out] : lobby_.expire(now_())) {
        sink_->deliver(room, out, true);
    }
}

void MemoryRooms::shut_down() {
    for (const auto& [room, out] : lobby_.shut_down()) {
        sink_->deliver(room, out, true);
    }
}

void MemoryRooms::send(RoomId id, const Outbox& out) {
    const Room* room = lobby_.room(id);
    const bool closed = room == nullptr || room->phase() == online::RoomPhase::closed;
    sink_->deliver(id, out, closed);
    lobby_.forget_if_closed(id);
}

} // namespace tessarin::server
