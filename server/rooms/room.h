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

#include "online/protocol/messages.h"
#include "rules/game_state.h"
#include "rules/random_source.h"
#include "server/rooms/pace.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::server {

inline constexpr Millis kResumeWindow{120'000};

struct Outgoing {
    int player = 1; // the seat it goes to
    online::Message message;
};
using Outbox = std::vector<Outgoing>;

class Room {
public:
    // Deals the first game from `zufall`, which must outlive the room; player 1 is seated
    // (connected) and told the names and that the room waits.
    Room(rules::RandomSource& zufall, Outbox& out);

    online::RoomPhase phase() const;
    bool seated(int player) const { return seats_[index(player)].seated; }
    bool connected(int player) const { return seats_[index(player)].connected; }
    const rules::GameState& state() const { return state_; }
    std::int64_t number() const { return number_; }
    const std::string& name(int player) const { return seats_[index(player)].name; }

    // The friend takes seat 2: both are told the names, the full state and that play begins.
    // False when the seat is taken or the room is closed.
    bool join(Outbox& out);
    // A seat's connection is gone; the other player is told.
    void connection_lost(int player, Millis now, Outbox& out);
    // A seat's player is back (resume), also on a new connection before the old one was
    // noticed gone: they get the names and the full state, both the phase. False when the
    // seat is empty or the room is closed.
    bool reconnect(int player, Outbox& out);
    void set_name(int player, const std::string& name, Outbox& out);
    void move(int player, const online::MoveRequest& request, Millis now, Outbox& out);
    void sync(int player, Outbox& out);
    // The close mark: the room closes, the other player is told.
    void leave(int player, Outbox& out);
    // Closes the room when a seat has been away for the whole resume window.
    void expire(Millis now, Outbox& out);
    void shut_down(Outbox& out);

private:
    struct Seat {
        bool seated = false;
        bool connected = false;
        Millis away_since{0};
        std::string name;
        StepPace pace;
    };
    static std::size_t index(int player) { return player == 2 ? 1 : 0; }
    Seat& seat(int player) { return seats_[index(player)]; }
    std::optional<online::Refusal> refusal(int player, const online::MoveRequest& request,
                                           Millis now);
    void close(online::CloseReason why, Outbox& out);
    void tell_both(const online::Message& message, Outbox& out) const;
    void tell_phase(Outbox& out) const;

    rules::RandomSource& zufall_;
    rules::GameState state_;
    std::int64_t number_ = 0;
    std::array<Seat, 2> seats_;
    online::CloseReason closed_ = online::CloseReason::none;
};

} // namespace tessarin::server
