#include "server/rooms/lobby.h"

namespace tessarin::server {

using online::ErrorCode;

namespace {

Seating failed(ErrorCode why) {
    Seating s;
    s.error = why;
    return s;
}

} // namespace

Lobby::Lobby(rules::RandomSource& deals, ByteSource& bytes) : deals_(deals), bytes_(bytes) {}

Seating Lobby::seat_in(RoomId id, int player) const {
    const Entry& e = rooms_.at(id);
    Seating s;
    s.seat = {id, player};
    s.message = {player, e.token, e.code, e.resume[static_cast<std::size_t>(player - 1)]};
    return s;
}

Seating Lobby::create(Outbox& out) {
    const RoomId id = next_id_++;
    Entry e;
    e.token = make_token(bytes_);
    do {
        e.code = make_code(bytes_);
    } while (by_code_.contains(e.code));
    e.resume = {make_token(bytes_), make_token(bytes_)};
    e.room = std::make_unique<Room>(deals_, out);
    by_token_[e.token] = id;
    by_code_[e.code] = id;
    by_resume_[e.resume[0]] = {id, 1};
    by_resume_[e.resume[1]] = {id, 2};
    rooms_.emplace(id, std::move(e));
    return seat_in(id, 1);
}

Seating Lobby::join(RoomId id, Outbox& out) {
    Entry& e = rooms_.at(id);
    if (!e.room->join(out)) {
        return failed(ErrorCode::room_full);
    }
    by_code_.erase(e.code);
    e.code.clear();
    return seat_in(id, 2);
}

Seating Lobby::join_token(const std::string& token, Outbox& out) {
    const auto it = by_token_.find(token);
    return it == by_token_.end() ? failed(ErrorCode::no_room) : join(it->second, out);
}

Seating Lobby::join_code(const std::string& code, const std::string& address, Millis now,
                         Outbox& out) {
    Tries& tries = code_tries_[address];
    if (now - tries.since >= kCodeWindow) {
        tries = {now, 0};
    }
    if (++tries.count > kCodeTries) {
        return failed(ErrorCode::throttled);
    }
    const auto it = by_code_.find(code);
    return it == by_code_.end() ? failed(ErrorCode::no_room) : join(it->second, out);
}

Seating Lobby::resume(const std::string& token, Outbox& out) {
    const auto it = by_resume_.find(token);
    if (it == by_resume_.end()) {
        return failed(ErrorCode::no_room);
    }
    const SeatRef seat = it->second;
    if (!rooms_.at(seat.room).room->reconnect(seat.player, out)) {
        return failed(ErrorCode::no_room);
    }
    return seat_in(seat.room, seat.player);
}

Room* Lobby::room(RoomId id) {
    const auto it = rooms_.find(id);
    return it == rooms_.end() ? nullptr : it->second.room.get();
}

void Lobby::forget(std::unordered_map<RoomId, Entry>::iterator it) {
    by_token_.erase(it->second.token);
    by_code_.erase(it->second.code);
    for (const std::string& r : it->second.resume) {
        by_resume_.erase(r);
    }
    rooms_.erase(it);
}

void Lobby::forget_if_closed(RoomId id) {
    const auto it = rooms_.find(id);
    if (it != rooms_.end() && it->second.room->phase() == online::RoomPhase::closed) {
        forget(it);
    }
}

std::vector<std::pair<RoomId, Outbox>> Lobby::expire(Millis now) {
    std::vector<std::pair<RoomId, Outbox>> closed;
    for (auto it = rooms_.begin(); it != rooms_.end();) {
        Outbox out;
        it->second.room->expire(now, out);
        if (it->second.room->phase() == online::RoomPhase::closed) {
            closed.emplace_back(it->first, std::move(out));
            const auto gone = it++;
            forget(gone);
        } else {
            ++it;
        }
    }
    std::erase_if(code_tries_,
                  [now](const auto& t) { return now - t.second.since >= kCodeWindow; });
    return closed;
}

std::vector<std::pair<RoomId, Outbox>> Lobby::shut_down() {
    std::vector<std::pair<RoomId, Outbox>> closed;
    for (auto& [id, e] : rooms_) {
        Outbox out;
        e.room->shut_down(out);
        closed.emplace_back(id, std::move(out));
    }
    by_token_.clear();
    by_code_.clear();
    by_resume_.clear();
    rooms_.clear();
    return closed;
}

} // namespace tessarin::server
