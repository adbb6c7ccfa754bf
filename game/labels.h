#pragma once

// The game screen's labels along the right edge: the players' names and scores, and the
// series counters with their captions. Black background, silver Arial text.

#include "platform/controls/label.h"
#include "platform/text/font.h"
#include "rules/effects.h"

#include <SDL.h>

namespace tessarin::game {

inline constexpr SDL_Color clBlack{0, 0, 0, 255};
inline constexpr SDL_Color clSilver{192, 192, 192, 255};

// A colour value (0x00BBGGRR) as an SDL colour.
constexpr SDL_Color sdl_colour(rules::Colour value) {
    return {static_cast<Uint8>(value & 0xFF), static_cast<Uint8>((value >> 8) & 0xFF),
            static_cast<Uint8>((value >> 16) & 0xFF), 255};
}

struct GameLabels {
    explicit GameLabels(platform::FontCache& fonts);

    platform::Label txt_spieler1;
    platform::Label txt_punkte1;
    platform::Label txt_spieler2;
    platform::Label txt_punkte2;
    platform::Label txt_Leveltxt;
    platform::Label txt_Spieltxt;
    platform::Label txt_wintxt;
    platform::Label txt_verlorentxt;
    platform::Label txt_level;
    platform::Label txt_spiel;
    platform::Label txt_gewonnen;
    platform::Label txt_verloren;

    // The label a display effect of the rules names.
    platform::Label& operator[](rules::Label which);
    // Draws all twelve over whatever the target shows at their places.
    void draw(SDL_Surface& target) const;
};

} // namespace tessarin::game
