#pragma once

// Display effects: what the rules want the game screen to show after they changed the state.
// The rules never call into a screen; each operation appends its effects, in order, to an
// Effects list that the caller carries out in the same tick.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessarin::rules {

// Colour values as 0x00BBGGRR.
using Colour = std::uint32_t;
inline constexpr Colour clSilver = 0x00C0C0C0; // the score labels' colour before any score change
inline constexpr Colour clRed = 0x000000FF;
inline constexpr Colour clLime = 0x0000FF00;

// The labels whose text or colour the rules change.
enum class Label { txt_punkte1, txt_punkte2, txt_level, txt_spiel, txt_gewonnen, txt_verloren };

// The pointer sprite moves to (x, y) in screen pixels (x = spalte * 60, y = zeile * 60).
struct PointerMoved {
    int x = 0;
    int y = 0;
    bool operator==(const PointerMoved&) const = default;
};

// The stone of cell (spalte, zeile) shows the picture `bild` ("leer" once it is taken).
struct CellPicture {
    int spalte = 0;
    int zeile = 0;
    std::string_view bild;
    bool operator==(const CellPicture&) const = default;
};

// A label shows `text`.
struct LabelText {
    Label label = Label::txt_punkte1;
    std::string text;
    bool operator==(const LabelText&) const = default;
};

// A label's font colour becomes `colour` (only the score labels, only with a score change).
struct LabelColour {
    Label label = Label::txt_punkte1;
    Colour colour = clSilver;
    bool operator==(const LabelColour&) const = default;
};

// The whole board was dealt anew: every stone takes the value werte[(c - 1) * 8 + (r - 1)]
// (column by column) and the picture bild_name of it. The pointer's new place follows as a
// PointerMoved effect.
struct BoardDealt {
    std::array<std::int8_t, 64> werte{};
    int wert(int c, int r) const { return werte[static_cast<std::size_t>((c - 1) * 8 + (r - 1))]; }
    bool operator==(const BoardDealt&) const = default;
};

using Effect = std::variant<PointerMoved, CellPicture, LabelText, LabelColour, BoardDealt>;
using Effects = std::vector<Effect>;

// The name of the picture that shows a stone of value `wert`: "-11".."-1", "1".."11", and
// "leer" for 0 (an empty cell). Values outside -11..11 have no picture: "".
std::string_view bild_name(int wert);

// The colour rule of the score labels: red at 0 or below, lime above 0.
constexpr Colour punkte_farbe(int punkte) {
    return punkte > 0 ? clLime : clRed;
}

} // namespace tessarin::rules
