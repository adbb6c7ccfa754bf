#pragma once

// One online game: two seats over one authoritative game state. Pure logic: the caller
// brings the time (`now`, any steady clock in milliseconds) and the server's random source,
// and delivers what the room sends (Outbox) to the seats' connections.
//
// Phases: waiting (only the inviter is seated), playing (both seated and connected), away
// (both seated, a connection lost; a seat may be resumed within kResumeWindow), closed (a
// player left, the resume window ran out, or the server shut down). A move is applied only
// while playing, from the player to move, along their own line, with the room's next move
// number, within the pace (pace.h), and when the rules accept it; a move refused is answered
// to its sender with the reason and the full state, and changes nothing.
//
// Every change is one event (room_event.h), applied as it is made; a room's events applied in
// order to a fresh room rebuild it exactly. A room shared by several servers is changed by one
// of them, which tries a change on a copy (trial), logs the events it made, and only then
// applies them; the others apply the events as they read them from the log.

#include "online/protocol/messages.h"
#include "online/protocol/move_step.h"
#include "rules/game_state.h"
#include "rules/random_source.h"
#include "server/rooms/pace.h"
#include "server/rooms/room_event.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::server {

inline constexpr Millis kResumeWindow{120'000};

struct Outgoing {
    int player = 1; // the seat it goes to
    online::Message message;
    bool operator==(const Outgoing&) const = default;
};
using Outbox = std::vector<Outgoing>;

// What Room::apply made of an event.
enum class Applied {
    applied,
    duplicate, // its number is one applied already: ignored
    gap,       // an event before it is missing: nothing applied
    invalid,   // it cannot follow the room's history so far: nothing applied
};

class Room {
public:
    // Deals the first game from `zufall`, which must outlive the room; player 1 is seated
    // (connected) and told the names and that the room waits.
    Room(rules::RandomSource& zufall, Outbox& out);
    // A room to rebuild from its events: empty (closed to every change) until its first event,
    // the deal, is applied. `zufall` deals the next games if this room goes on making changes.
    explicit Room(rules::RandomSource& zufall);
    // A room's first event: the first game dealt from `zufall`.
    static RoomEvent opening(rules::RandomSource& zufall);

    online::RoomPhase phase() const;
    bool seated(int player) const { return seats_[index(player)].seated; }
    bool connected(int player) const { return seats_[index(player)].connected; }
    const rules::GameState& state() const { return state_; }
    std::int64_t number() const { return number_; }
    const std::string& name(int player) const { return seats_[index(player)].name; }
    const StepPace& pace(int player) const { return seats_[index(player)].pace; }
    // When a seat's connection was lost (meaningful while it is not connected).
    Millis away_since(int player) const { return seats_[index(player)].away_since; }
    // The seat's line: the number of the event that last connected it (the deal for player 1,
    // the join, a resume); 0 before it was seated.
    std::int64_t line(int player) const { return seats_[index(player)].line; }

    // The friend takes seat 2: both are told the names, the full state and that play begins.
    // False when the seat is taken or the room is closed.
    bool join(Outbox& out);
    // A seat's connection is gone; the other player is told. With a `line` (not 0), only when
    // the seat is still on that line: a line that was resumed meanwhile is not lost.
    void connection_lost(int player, Millis now, Outbox& out, std::int64_t line = 0);
    // A seat's player is back (resume), also on a new connection before the old one was
    // noticed gone: they get the names and the full state, both the phase. False when the
    // seat is empty or the room is closed.
    bool reconnect(int player, Outbox& out);
    // The seat's name, chosen once: a name online::name_problem refuses, or another one after
    // it, is answered with the names as they are; the same one again changes nothing.
    void set_name(int player, const std::string& name, Outbox& out);
    void move(int player, const online::MoveRequest& request, Millis now, Outbox& out);
    void sync(int player, Outbox& out);
    // The close mark: the room closes, the other player is told.
    void leave(int player, Outbox& out);
    // Closes the room when a seat has been away for the whole resume window.
    void expire(Millis now, Outbox& out);
    void shut_down(Outbox& out);

    // The number of the last event applied or made (0 before the deal).
    std::int64_t events() const { return events_; }
    // Applies the room's next event and sends what its change sends.
    Applied apply(const RoomEvent& event, Outbox& out);
    // Every event the room makes from now on is also appended to `journal` (null: none).
    void keep_journal(std::vector<RoomEvent>* journal) { journal_ = journal; }

    // What a change (a callable taking Room& and Outbox&) would do, tried on a copy of the
    // room: the events it made (numbered on from events()) and what it sent. The room itself
    // is unchanged, but the random source's draws for a new deal are spent.
    struct Trial {
        std::vector<RoomEvent> events;
        Outbox out;
    };
    template <typename Change>
    Trial trial(Change&& change) const {
        Room copy(*this);
        Trial t;
        copy.journal_ = &t.events;
        change(copy, t.out);
        return t;
    }

private:
    struct Seat {
        bool seated = false;
        bool connected = false;
        Millis away_since{0};
        std::int64_t line = 0;
        std::string name;
        bool named = false; // the player chose their name (once per room)
        StepPace pace;
    };
    static std::size_t index(int player) { return player == 2 ? 1 : 0; }
    Seat& seat(int player) { return seats_[index(player)]; }
    std::optional<online::Refusal> refusal(int player, const online::MoveRequest& request,
                                           Millis now) const;
    bool commit(RoomEvent event, Outbox& out);
    bool valid(const RoomEvent& event) const;
    std::optional<online::MoveStep> logged_step(const RoomEvent& event) const;
    void change(const RoomEvent& event, const std::optional<online::MoveStep>& step, Outbox& out);
    void tell_both(const online::Message& message, Outbox& out) const;
    void tell_phase(Outbox& out) const;

    rules::RandomSource& zufall_;
    rules::GameState state_;
    std::int64_t number_ = 0;
    std::array<Seat, 2> seats_;
    online::CloseReason closed_ = online::CloseReason::none;
    std::int64_t events_ = 0;
    std::vector<RoomEvent>* journal_ = nullptr;
};

} // namespace tessarin::server
