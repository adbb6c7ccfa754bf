#include "server/rooms/room.h"

#include "online/protocol/game_text.h"
#include "online/protocol/move_step.h"
#include "online/protocol/names.h"
#include "rules/deal.h"

namespace tessarin::server {

using online::CloseReason;
using online::Move;
using online::Refusal;
using online::RoomPhase;

namespace {

bool along_line(int player, Move move) {
    switch (move) {
    case Move::left:
    case Move::right:
        return player == 1;
    case Move::up:
    case Move::down:
        return player == 2;
    case Move::take:
        return true;
    }
    return false;
}

} // namespace

Room::Room(rules::RandomSource& zufall, Outbox& out) : zufall_(zufall) {
    rules::erster_deal(state_, zufall_);
    state_.anzahl_spieler = 2;
    seats_[0].seated = true;
    seats_[0].connected = true;
    seats_[0].name = online::default_name(1);
    seats_[1].name = online::default_name(2);
    out.push_back({1, online::Names{seats_[0].name, seats_[1].name}});
    tell_phase(out);
}

RoomPhase Room::phase() const {
    if (closed_ != CloseReason::none) {
        return RoomPhase::closed;
    }
    if (!seats_[1].seated) {
        return RoomPhase::waiting;
    }
    return seats_[0].connected && seats_[1].connected ? RoomPhase::playing : RoomPhase::away;
}

bool Room::join(Outbox& out) {
    if (phase() == RoomPhase::closed || seats_[1].seated) {
        return false;
    }
    seats_[1].seated = true;
    seats_[1].connected = true;
    tell_both(online::Names{seats_[0].name, seats_[1].name}, out);
    tell_both(online::full_state(state_, number_), out);
    tell_phase(out);
    return true;
}

void Room::connection_lost(int player, Millis now, Outbox& out) {
    Seat& s = seat(player);
    if (phase() == RoomPhase::closed || !s.connected) {
        return;
    }
    s.connected = false;
    s.away_since = now;
    tell_phase(out);
}

bool Room::reconnect(int player, Outbox& out) {
    Seat& s = seat(player);
    if (phase() == RoomPhase::closed || !s.seated) {
        return false;
    }
    s.connected = true;
    out.push_back({player, online::Names{seats_[0].name, seats_[1].name}});
    out.push_back({player, online::full_state(state_, number_)});
    tell_phase(out);
    return true;
}

void Room::set_name(int player, const std::string& name, Outbox& out) {
    if (phase() == RoomPhase::closed || !online::valid_name(name)) {
        return;
    }
    seat(player).name = name;
    tell_both(online::Names{seats_[0].name, seats_[1].name}, out);
}

std::optional<Refusal> Room::refusal(int player, const online::MoveRequest& request, Millis now) {
    if (phase() != RoomPhase::playing) {
        return Refusal::not_playing;
    }
    if (state_.am_zug != player) {
        return Refusal::turn;
    }
    if (!along_line(player, request.move)) {
        return Refusal::line;
    }
    if (request.number != number_ + 1) {
        return Refusal::stale;
    }
    if (request.move != Move::take && !seat(player).pace.take(now)) {
        return Refusal::pace;
    }
    return std::nullopt;
}

void Room::move(int player, const online::MoveRequest& request, Millis now, Outbox& out) {
    std::optional<Refusal> why = refusal(player, request, now);
    bool ended = false;
    if (!why) {
        online::MoveStep step = online::step_move(state_, request.move, zufall_);
        if (step.effekte.empty()) {
            why = Refusal::rules; // a take on an empty cell
        } else {
            state_ = step.after;
            ended = step.ended;
            ++number_;
        }
    }
    if (why) {
        if (phase() != RoomPhase::closed) {
            out.push_back({player, online::Refused{request.number, *why}});
            out.push_back({player, online::full_state(state_, number_)});
        }
        return;
    }
    if (ended) {
        tell_both(online::full_state(state_, number_), out); // the next game's deal
    } else {
        tell_both(online::delta_after(state_, number_, request.move), out);
    }
}

void Room::sync(int player, Outbox& out) {
    if (phase() != RoomPhase::closed) {
        out.push_back({player, online::full_state(state_, number_)});
    }
}

void Room::leave(int /*player*/, Outbox& out) {
    if (phase() != RoomPhase::closed) {
        close(CloseReason::left, out);
    }
}

void Room::expire(Millis now, Outbox& out) {
    if (phase() == RoomPhase::closed) {
        return;
    }
    for (const Seat& s : seats_) {
        if (s.seated && !s.connected && now - s.away_since >= kResumeWindow) {
            close(CloseReason::timeout, out);
            return;
        }
    }
}

void Room::shut_down(Outbox& out) {
    if (phase() != RoomPhase::closed) {
        close(CloseReason::shutdown, out);
    }
}

void Room::close(CloseReason why, Outbox& out) {
    closed_ = why;
    tell_phase(out);
}

void Room::tell_both(const online::Message& message, Outbox& out) const {
    for (int player = 1; player <= 2; ++player) {
        const Seat& s = seats_[index(player)];
        if (s.seated && s.connected) {
            out.push_back({player, message});
        }
    }
}

void Room::tell_phase(Outbox& out) const {
    int away = 0;
    for (int player = 1; player <= 2; ++player) {
        const Seat& s = seats_[index(player)];
        if (s.seated && !s.connected) {
            away = player;
        }
    }
    tell_both(online::RoomStatus{phase(), phase() == RoomPhase::away ? away : 0, closed_}, out);
}

} // namespace tessarin::server
