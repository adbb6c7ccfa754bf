#pragma once

#include "assets/generator/font.h"
#include "assets/generator/image.h"

#include <string>

namespace tessarin::assets {

// Each function draws one picture of the set; all are deterministic.

// A 60 x 60 stone tile for value -11..11 (not 0): green for positive values, red for
// negative ones; every channel is a widened 5-bit level.
Image draw_stone(const Font& font, int value);
// The same stone of the clear set: the sign by shape (a minus bar before the digits of a minus
// stone) and the digits standing out from the face for every colour vision: black on the
// green face, white on a darker red one. The bevel is the original stone's.
Image draw_clear_stone(const Font& font, int value);

// The pointer: four 60 x 60 frames side by side, a ring around a lime centre.
Image draw_pointer();

// The empty cell: 60 x 60 of its colour key.
Image draw_empty_cell();

// The 800 x 600 background of the game screen: brushed metal, plates, board window, boxes
// and the close mark.
Image draw_metal();

// The 640 x 480 title picture of the start menu: the cube and the game's name.
Image draw_title(const Font& font);

// The application icon, 16 x 16 (opaque), 24 x 24 or 32 x 32 (the 16 x 16 picture at 4, 4 on a
// transparent ground); larger for desktops, Windows and the browser: 48, 64, 128, 192, 256 and
// 512 (the 16 x 16 picture enlarged, each pixel a square block).
Image draw_icon(int size);
// The browser's maskable icon, 512 x 512: the picture enlarged within the middle circle a
// launcher keeps whatever shape it cuts, on lime to the edges.
Image draw_maskable_icon();
// The icon as an SVG document: the 16 x 16 picture as crisp squares, for any size.
std::string draw_icon_svg();

} // namespace tessarin::assets
