#include "server/rooms/room.h"

#include "online/protocol/game_text.h"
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

// The draws of a logged move that ended a game: its event carries the next deal, which
// replaces whatever the rules drew from here.
class LoggedDeal final : public rules::RandomSource {
public:
    int below(int /*n*/) override { return 0; }
    void reseed() override {}
};

RoomEvent event_of(EventKind kind, int player = 0) {
    RoomEvent e;
    e.kind = kind;
    e.player = player;
    return e;
}

} // namespace

Room::Room(rules::RandomSource& zufall) : zufall_(zufall) {}

Room::Room(rules::RandomSource& zufall, Outbox& out) : zufall_(zufall) {
    commit(opening(zufall_), out);
}

RoomEvent Room::opening(rules::RandomSource& zufall) {
    rules::GameState dealt;
    rules::erster_deal(dealt, zufall);
    RoomEvent open = event_of(EventKind::open);
    open.number = 1;
    open.deal = online::full_state(dealt, 0);
    return open;
}

RoomPhase Room::phase() const {
    if (events_ == 0 || closed_ != CloseReason::none) {
        return RoomPhase::closed;
    }
    if (!seats_[1].seated) {
        return RoomPhase::waiting;
    }
    return seats_[0].connected && seats_[1].connected ? RoomPhase::playing : RoomPhase::away;
}

bool Room::join(Outbox& out) {
    return commit(event_of(EventKind::join), out);
}

void Room::connection_lost(int player, Millis now, Outbox& out, std::int64_t line) {
    if (line != 0 && line != seat(player).line) {
        return;
    }
    RoomEvent e = event_of(EventKind::lost, player);
    e.at = now;
    commit(std::move(e), out);
}

bool Room::reconnect(int player, Outbox& out) {
    return commit(event_of(EventKind::back, player), out);
}

void Room::set_name(int player, const std::string& name, Outbox& out) {
    if (phase() == RoomPhase::closed) {
        return;
    }
    const Seat& s = seats_[index(player)];
    if (s.named && name == s.name) {
        return; // sent again after a resume
    }
    if (s.named || online::name_problem(name, player) != online::NameProblem::none) {
        // Refused: the sender's client, which checks names the same way, shows them as they are.
        out.push_back({player, online::Names{seats_[0].name, seats_[1].name}});
        return;
    }
    RoomEvent e = event_of(EventKind::name, player);
    e.name = name;
    commit(std::move(e), out);
}

std::optional<Refusal> Room::refusal(int player, const online::MoveRequest& request,
                                     Millis now) const {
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
    StepPace pace = seats_[index(player)].pace; // taken when the move is applied
    if (request.move != Move::take && !pace.take(now)) {
        return Refusal::pace;
    }
    return std::nullopt;
}

void Room::move(int player, const online::MoveRequest& request, Millis now, Outbox& out) {
    std::optional<Refusal> why = refusal(player, request, now);
    if (!why) {
        const online::MoveStep step = online::step_move(state_, request.move, zufall_);
        if (step.effekte.empty()) {
            why = Refusal::rules; // a take on an empty cell
        } else {
            RoomEvent e = event_of(EventKind::move, player);
            e.at = now;
            e.move = request;
            if (step.ended) {
                e.deal = online::full_state(step.after, number_ + 1);
            }
            commit(std::move(e), out);
            return;
        }
    }
    if (phase() != RoomPhase::closed) {
        out.push_back({player, online::Refused{request.number, *why}});
        out.push_back({player, online::full_state(state_, number_)});
    }
}

void Room::sync(int player, Outbox& out) {
    if (phase() != RoomPhase::closed) {
        out.push_back({player, online::full_state(state_, number_)});
    }
}

void Room::leave(int /*player*/, Outbox& out) {
    RoomEvent e = event_of(EventKind::close);
    e.why = CloseReason::left;
    commit(std::move(e), out);
}

void Room::expire(Millis now, Outbox& out) {
    if (phase() == RoomPhase::closed) {
        return;
    }
    for (const Seat& s : seats_) {
        if (s.seated && !s.connected && now - s.away_since >= kResumeWindow) {
            RoomEvent e = event_of(EventKind::close);
            e.why = CloseReason::timeout;
            commit(std::move(e), out);
            return;
        }
    }
}

void Room::shut_down(Outbox& out) {
    RoomEvent e = event_of(EventKind::close);
    e.why = CloseReason::shutdown;
    commit(std::move(e), out);
}

bool Room::commit(RoomEvent event, Outbox& out) {
    event.number = events_ + 1;
    if (apply(event, out) != Applied::applied) {
        return false;
    }
    if (journal_ != nullptr) {
        journal_->push_back(std::move(event));
    }
    return true;
}

Applied Room::apply(const RoomEvent& event, Outbox& out) {
    if (event.number <= events_) {
        return Applied::duplicate;
    }
    if (event.number > events_ + 1) {
        return Applied::gap;
    }
    if (!valid(event)) {
        return Applied::invalid;
    }
    std::optional<online::MoveStep> step;
    if (event.kind == EventKind::move) {
        step = logged_step(event);
        if (!step) {
            return Applied::invalid;
        }
    }
    events_ = event.number;
    change(event, step, out);
    return Applied::applied;
}

bool Room::valid(const RoomEvent& e) const {
    if (e.kind == EventKind::open) {
        return events_ == 0 && e.deal.has_value();
    }
    if (phase() == RoomPhase::closed) {
        return false;
    }
    const bool has_player = e.player == 1 || e.player == 2;
    switch (e.kind) {
    case EventKind::join:
        return !seats_[1].seated;
    case EventKind::name:
        return has_player && online::valid_name(e.name);
    case EventKind::lost:
        return has_player && seated(e.player) && connected(e.player);
    case EventKind::back:
        return has_player && seated(e.player);
    case EventKind::move:
        return has_player && phase() == RoomPhase::playing && state_.am_zug == e.player &&
               along_line(e.player, e.move.move) && e.move.number == number_ + 1;
    case EventKind::close:
        return e.why != CloseReason::none;
    case EventKind::open:
        break;
    }
    return false;
}

// The move as the rules make it, the next deal taken from the event; nothing when the rules
// refuse it or it disagrees with the event on whether the game ended.
std::optional<online::MoveStep> Room::logged_step(const RoomEvent& event) const {
    LoggedDeal draws;
    online::MoveStep step = online::step_move(state_, event.move.move, draws);
    if (step.effekte.empty() || step.ended != event.deal.has_value()) {
        return std::nullopt;
    }
    if (step.ended) {
        step.after = online::game_state(*event.deal, step.after);
    }
    return step;
}

void Room::change(const RoomEvent& e, const std::optional<online::MoveStep>& step, Outbox& out) {
    switch (e.kind) {
    case EventKind::open:
        state_ = online::game_state(*e.deal);
        state_.anzahl_spieler = 2;
        seats_[0].seated = true;
        seats_[0].connected = true;
        seats_[0].line = e.number;
        seats_[0].name = online::default_name(1);
        seats_[1].name = online::default_name(2);
        out.push_back({1, online::Names{seats_[0].name, seats_[1].name}});
        tell_phase(out);
        return;
    case EventKind::join:
        seats_[1].seated = true;
        seats_[1].connected = true;
        seats_[1].line = e.number;
        tell_both(online::Names{seats_[0].name, seats_[1].name}, out);
        tell_both(online::full_state(state_, number_), out);
        tell_phase(out);
        return;
    case EventKind::lost:
        seat(e.player).connected = false;
        seat(e.player).away_since = e.at;
        tell_phase(out);
        return;
    case EventKind::back:
        seat(e.player).connected = true;
        seat(e.player).line = e.number;
        out.push_back({e.player, online::Names{seats_[0].name, seats_[1].name}});
        out.push_back({e.player, online::full_state(state_, number_)});
        tell_phase(out);
        return;
    case EventKind::name:
        seat(e.player).name = e.name;
        seat(e.player).named = true;
        tell_both(online::Names{seats_[0].name, seats_[1].name}, out);
        return;
    case EventKind::move:
        if (e.move.move != Move::take) {
            seat(e.player).pace.take(e.at);
        }
        state_ = step->after;
        ++number_;
        if (step->ended) {
            tell_both(online::full_state(state_, number_), out); // the next game's deal
        } else {
            tell_both(online::delta_after(state_, number_, e.move.move), out);
        }
        return;
    case EventKind::close:
        closed_ = e.why;
        tell_phase(out);
        return;
    }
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
