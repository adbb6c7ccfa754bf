#pragma once

// A stand-in for the game screen that only carries out display effects: what the 64 stones,
// the pointer and the labels show. Tests use it to check that the effects of a step bring the
// screen in line with the state.

#include "rules/effects.h"
#include "rules/game_state.h"

#include <array>
#include <map>
#include <string>

namespace tessarin::rules::testing {

struct LabelAnzeige {
    std::string text;
    Colour colour = clSilver;
};

class ScreenModel {
public:
    // The screen as it shows `state`: pictures after the values, the pointer on its cell, the
    // labels with the numbers (after the first deal: their initial texts), all colours silver.
    explicit ScreenModel(const GameState& state);

    void anwenden(const Effects& effekte);

    const std::string& bild(int c, int r) const {
        return bilder_[static_cast<std::size_t>((c - 1) * 8 + (r - 1))];
    }
    int zeiger_x() const { return zeiger_x_; }
    int zeiger_y() const { return zeiger_y_; }
    const LabelAnzeige& label(Label l) const { return labels_.at(l); }

    // "" when the screen shows what the state holds (pictures, pointer, label texts); else
    // a description of the first difference.
    std::string abweichung(const GameState& state) const;

private:
    std::array<std::string, 64> bilder_;
    int zeiger_x_ = 0;
    int zeiger_y_ = 0;
    std::map<Label, LabelAnzeige> labels_;
};

} // namespace tessarin::rules::testing
