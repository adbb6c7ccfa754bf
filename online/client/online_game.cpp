#include "online/client/online_game.h"

#include "online/protocol/game_text.h"
#include "online/protocol/move_step.h"
#include "rules/random_source.h"

#include <algorithm>
#include <type_traits>

namespace tessarin::online {

namespace {

// A take never ends a game in a prediction: the next deal is the server's. Nor does the
// prediction need random numbers.
class NoRandom final : public rules::RandomSource {
public:
    int below(int) override { return 0; }
    void reseed() override {}
};

enum class Prediction {
    played,
    ends_game, // a take that ends the game: it waits for the server's deal
    refused,
};

Prediction predict(rules::GameState& state, Move move) {
    NoRandom none;
    MoveStep step = step_move(state, move, none);
    if (step.effekte.empty()) {
        return Prediction::refused;
    }
    if (step.ended) {
        return Prediction::ends_game;
    }
    state = step.after;
    return Prediction::played;
}

} // namespace

std::optional<Message> OnlineGame::receive(const Message& message) {
    std::optional<Message> answer;
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Seat>) {
                seat_ = m;
            } else if constexpr (std::is_same_v<T, Names>) {
                names_ = m;
            } else if constexpr (std::is_same_v<T, RoomStatus>) {
                room_ = m;
            } else if constexpr (std::is_same_v<T, Error>) {
                error_ = m;
            } else if constexpr (std::is_same_v<T, Refused>) {
                refusals_.push_back(m);
                pending_.clear(); // the full state follows
            } else if constexpr (std::is_same_v<T, Ping>) {
                answer = Pong{m.stamp};
            } else if constexpr (std::is_same_v<T, FullState>) {
                confirmed_ = game_state(m, confirmed_);
                confirmed_.anzahl_spieler = 2;
                number_ = m.number;
                has_state_ = true;
                replay();
            } else if constexpr (std::is_same_v<T, Delta>) {
                // The number is checked first, so a delta out of turn never reaches apply_delta().
                // After number 7, deltas 9 and 10 each count a drift and ask again, until a
                // FullState sets the number.
                if (!has_state_ || m.number != number_ + 1 || !apply_delta(confirmed_, m)) {
                    ++drifts_;
                    pending_.clear();
                    answer = SyncRequest{};
                    return;
                }
                number_ = m.number;
                replay();
            }
        },
        message);
    return answer;
}

bool OnlineGame::awaits_deal() const {
    // A take the rules played handed the turn on; one still waiting while this player is to
    // move in what is shown is the take that ends the game.
    return !pending_.empty() && pending_.back().move == Move::take && seat_ &&
           shown_.am_zug == seat_->player;
}

void OnlineGame::replay() {
    std::erase_if(pending_, [this](const MoveRequest& r) { return r.number <= number_; });
    shown_ = confirmed_;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const Prediction p = predict(shown_, pending_[i].move);
        if (p != Prediction::played && !(p == Prediction::ends_game && i + 1 == pending_.size())) {
            pending_.clear();
            shown_ = confirmed_;
            return;
        }
    }
}

std::optional<MoveRequest> OnlineGame::play(Move move) {
    if (!seat_ || !has_state_ || room_.phase != RoomPhase::playing ||
        shown_.am_zug != seat_->player || awaits_deal()) {
        return std::nullopt;
    }
    const bool own_line =
        move == Move::take || (seat_->player == 1) == (move == Move::left || move == Move::right);
    if (!own_line) {
        return std::nullopt;
    }
    const MoveRequest request{number_ + static_cast<std::int64_t>(pending_.size()) + 1, move};
    rules::GameState next = shown_;
    const Prediction p = predict(next, move);
    if (p == Prediction::refused) {
        return std::nullopt; // the rules refuse it here too
    }
    if (p == Prediction::played) {
        shown_ = next;
    }
    pending_.push_back(request);
    return request;
}

} // namespace tessarin::online
