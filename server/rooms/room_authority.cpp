#include "server/rooms/room_authority.h"

namespace tessarin::server {

using Kind = RoomRequest::Kind;

bool carry_out(Room& room, const RoomRequest& r, Outbox& out) {
    switch (r.kind) {
    case Kind::join:
        return room.join(out);
    case Kind::resume:
        return room.reconnect(r.player, out);
    case Kind::lost:
        room.connection_lost(r.player, r.at, out, r.line);
        return true;
    case Kind::name:
        room.set_name(r.player, r.name, out);
        return true;
    case Kind::move:
        room.move(r.player, r.move, r.at, out);
        return true;
    case Kind::leave:
        room.leave(r.player, out);
        return true;
    case Kind::expire:
        room.expire(r.at, out);
        return true;
    }
    return false;
}

std::optional<Decision> RoomAuthority::next() {
    if (writing_ || queue_.empty()) {
        return std::nullopt;
    }
    Decision d;
    d.request = std::move(queue_.front());
    queue_.pop_front();
    bool accepted = false;
    Room::Trial trial =
        room_.trial([&](Room& copy, Outbox& out) { accepted = carry_out(copy, d.request, out); });
    d.events = std::move(trial.events);
    d.accepted = accepted && !d.events.empty();
    if (d.events.empty()) {
        d.answer = std::move(trial.out);
    } else {
        writing_ = d;
    }
    return d;
}

void RoomAuthority::written(Outbox& out) {
    if (!writing_) {
        return;
    }
    for (const RoomEvent& e : writing_->events) {
        room_.apply(e, out);
    }
    writing_.reset();
}

void RoomAuthority::not_written() {
    if (writing_) {
        queue_.push_front(std::move(writing_->request));
        writing_.reset();
    }
}

std::deque<RoomRequest> RoomAuthority::give_up() {
    not_written();
    return std::exchange(queue_, {});
}

} // namespace tessarin::server
