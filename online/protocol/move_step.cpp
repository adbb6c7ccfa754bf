#include "online/protocol/move_step.h"

#include "rules/rules_step.h"

namespace tessarin::online {

MoveStep step_move(const rules::GameState& before, Move move, rules::RandomSource& zufall) {
    rules::Input input;
    input.left = move == Move::left;
    input.right = move == Move::right;
    input.up = move == Move::up;
    input.down = move == Move::down;
    input.button1 = move == Move::take;
    MoveStep step{before, {}, false};
    step.after.sperre = 0;
    step.after.knopf_loslassen = false;
    step.ended = rules::regelschritt(step.after, input, zufall, step.effekte);
    if (step.effekte.empty()) {
        step.after = before;
    }
    return step;
}

} // namespace tessarin::online
