#include "tests/rules/support/screen_model.h"

#include <type_traits>

namespace tessarin::rules::testing {

ScreenModel::ScreenModel(const GameState& state) {
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            bilder_[static_cast<std::size_t>((c - 1) * 8 + (r - 1))] =
                std::string(bild_name(state.feld(c, r)));
        }
    }
    zeiger_x_ = state.spalte * 60;
    zeiger_y_ = state.zeile * 60;
    labels_[Label::txt_punkte1] = {std::to_string(state.punkte1), clSilver};
    labels_[Label::txt_punkte2] = {std::to_string(state.punkte2), clSilver};
    labels_[Label::txt_level] = {std::to_string(state.level), clSilver};
    labels_[Label::txt_spiel] = {std::to_string(state.spiel), clSilver};
    labels_[Label::txt_gewonnen] = {std::to_string(state.gewonnen), clSilver};
    labels_[Label::txt_verloren] = {std::to_string(state.verloren), clSilver};
}

void ScreenModel::anwenden(const Effects& effekte) {
    for (const Effect& effekt : effekte) {
        std::visit(
            [this](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, PointerMoved>) {
                    zeiger_x_ = e.x;
                    zeiger_y_ = e.y;
                } else if constexpr (std::is_same_v<E, CellPicture>) {
                    bilder_[static_cast<std::size_t>((e.spalte - 1) * 8 + (e.zeile - 1))] =
                        std::string(e.bild);
                } else if constexpr (std::is_same_v<E, LabelText>) {
                    labels_[e.label].text = e.text;
                } else if constexpr (std::is_same_v<E, LabelColour>) {
                    labels_[e.label].colour = e.colour;
                } else {
                    static_assert(std::is_same_v<E, BoardDealt>);
                    for (int c = 1; c <= 8; ++c) {
                        for (int r = 1; r <= 8; ++r) {
                            bilder_[static_cast<std::size_t>((c - 1) * 8 + (r - 1))] =
                                std::string(bild_name(e.wert(c, r)));
                        }
                    }
                }
            },
            effekt);
    }
}

std::string ScreenModel::abweichung(const GameState& state) const {
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            if (bild(c, r) != bild_name(state.feld(c, r))) {
                return "cell (" + std::to_string(c) + "," + std::to_string(r) + ") shows '" +
                       bild(c, r) + "' for value " + std::to_string(state.feld(c, r));
            }
        }
    }
    if (zeiger_x_ != state.spalte * 60 || zeiger_y_ != state.zeile * 60) {
        return "pointer shown at " + std::to_string(zeiger_x_) + "," + std::to_string(zeiger_y_);
    }
    const std::pair<Label, int> zahlen[] = {
        {Label::txt_punkte1, state.punkte1},   {Label::txt_punkte2, state.punkte2},
        {Label::txt_level, state.level},       {Label::txt_spiel, state.spiel},
        {Label::txt_gewonnen, state.gewonnen}, {Label::txt_verloren, state.verloren}};
    for (const auto& [l, wert] : zahlen) {
        if (label(l).text != std::to_string(wert)) {
            return "label " + std::to_string(static_cast<int>(l)) + " shows '" + label(l).text +
                   "' for " + std::to_string(wert);
        }
    }
    return {};
}

} // namespace tessarin::rules::testing
