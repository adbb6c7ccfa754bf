#include "online/protocol/game_text.h"

#include <array>

namespace tessarin::online {

namespace {

constexpr int kFirstLetter = 'a' + 11;

class Fnv {
public:
    void add(std::int64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= static_cast<std::uint64_t>(value >> (8 * i)) & 0xFFU;
            hash_ *= 0x100000001B3ULL;
        }
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

} // namespace

std::string board_text(const rules::GameState& state) {
    std::string text;
    text.reserve(64);
    for (int c = 1; c <= rules::kBrettGroesse; ++c) {
        for (int r = 1; r <= rules::kBrettGroesse; ++r) {
            text += static_cast<char>(kFirstLetter + state.feld(c, r));
        }
    }
    return text;
}

FullState full_state(const rules::GameState& state, std::int64_t number) {
    FullState m;
    m.number = number;
    m.board = board_text(state);
    m.spalte = state.spalte;
    m.zeile = state.zeile;
    m.am_zug = state.am_zug;
    m.punkte1 = state.punkte1;
    m.punkte2 = state.punkte2;
    m.level = state.level;
    m.spiel = state.spiel;
    m.gewonnen = state.gewonnen;
    m.verloren = state.verloren;
    return m;
}

rules::GameState game_state(const FullState& message, rules::GameState base) {
    for (int c = 1; c <= rules::kBrettGroesse; ++c) {
        for (int r = 1; r <= rules::kBrettGroesse; ++r) {
            base.feld(c, r) =
                message.board[static_cast<std::size_t>((c - 1) * 8 + (r - 1))] - kFirstLetter;
        }
    }
    base.spalte = message.spalte;
    base.zeile = message.zeile;
    base.am_zug = message.am_zug;
    base.punkte1 = message.punkte1;
    base.punkte2 = message.punkte2;
    base.level = message.level;
    base.spiel = message.spiel;
    base.gewonnen = message.gewonnen;
    base.verloren = message.verloren;
    return base;
}

std::uint64_t digest(const rules::GameState& state) {
    Fnv fnv;
    for (const auto& spalte : state.wert) {
        for (const std::int32_t wert : spalte) {
            fnv.add(wert);
        }
    }
    for (const std::int32_t v :
         {state.spalte, state.zeile, state.am_zug, state.punkte1, state.punkte2, state.level,
          state.spiel, state.gewonnen, state.verloren}) {
        fnv.add(v);
    }
    return fnv.value();
}

Delta delta_after(const rules::GameState& after, std::int64_t number, Move move) {
    Delta d;
    d.number = number;
    d.move = move;
    d.spalte = after.spalte;
    d.zeile = after.zeile;
    d.am_zug = after.am_zug;
    d.punkte1 = after.punkte1;
    d.punkte2 = after.punkte2;
    d.digest = digest(after);
    return d;
}

bool apply_delta(rules::GameState& state, const Delta& delta) {
    if (delta.move == Move::take) {
        state.feld(state.spalte, state.zeile) = 0;
    }
    state.spalte = delta.spalte;
    state.zeile = delta.zeile;
    state.am_zug = delta.am_zug;
    state.punkte1 = delta.punkte1;
    state.punkte2 = delta.punkte2;
    return digest(state) == delta.digest;
}

} // namespace tessarin::online
