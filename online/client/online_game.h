#pragma once

// A player's side of an online game, without any network: it takes the server's messages in
// order and keeps what the screen shows. The server's word (confirmed) is checked against the
// digest of every move; the player's own moves are shown at once (shown = confirmed with the
// own moves not yet answered played on it by the rules) and sent numbered.

#include "online/protocol/messages.h"
#include "rules/game_state.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tessarin::online {

class OnlineGame {
public:
    // Takes one message from the server; returns what to answer, if anything: a pong to a
    // ping, or a sync request when a delta's digest disagreed (the full state then follows).
    std::optional<Message> receive(const Message& message);

    // The player's own move: shown at once when the rules allow it, and the request to send
    // (nothing when it is not this player's turn or line, the rules refuse it here, or a take
    // that ends the game waits for the server's deal).
    std::optional<MoveRequest> play(Move move);

    bool seated() const { return seat_.has_value(); }
    const Seat& seat() const { return *seat_; }
    bool has_state() const { return has_state_; }
    const rules::GameState& shown() const { return shown_; }
    const rules::GameState& confirmed() const { return confirmed_; }
    std::int64_t number() const { return number_; }
    // The own moves sent but not yet answered, oldest first: each one shown, but for a take
    // that ends the game, which waits for the server's deal and is always the last.
    const std::vector<MoveRequest>& unanswered() const { return pending_; }
    const Names& names() const { return names_; }
    const RoomStatus& room() const { return room_; }
    const std::optional<Error>& error() const { return error_; }
    const std::vector<Refused>& refusals() const { return refusals_; }
    int drifts() const { return drifts_; }

private:
    void replay();
    bool awaits_deal() const;

    std::optional<Seat> seat_;
    bool has_state_ = false;
    rules::GameState confirmed_;
    rules::GameState shown_;
    std::int64_t number_ = 0;
    std::vector<MoveRequest> pending_;
    Names names_;
    RoomStatus room_;
    std::optional<Error> error_;
    std::vector<Refused> refusals_;
    int drifts_ = 0;
};

} // namespace tessarin::online
