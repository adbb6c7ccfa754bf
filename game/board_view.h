#pragma once

#include "game/look.h"
#include "game/sprites.h"
#include "platform/draw/back_surface.h"
#include "platform/draw/picture_set.h"
#include "platform/draw/sprite_engine.h"

#include <array>
#include <string>

namespace tessarin::game {

// Stone values by [column - 1][row - 1]; 0 marks an empty cell.
using Werte = std::array<std::array<int, 8>, 8>;

// The board as sprites: 64 stones, the pointer and the background, in one sprite engine.
// Columns and rows count 1..8; cell (c, r) and the pointer on it sit at (c * 60, r * 60).
class BoardView {
public:
    static constexpr int cell_size = 60;

    // Creates the stones column by column (rows 1..8 each), then the pointer on
    // (spalte, zeile), then the background. `pictures` must outlive the view; throws
    // platform::ImageNotFound when a picture the board can show is missing from the set, and
    // platform::PictureSetError when one holds fewer frames than its animation shows.
    BoardView(const platform::PictureSet& pictures, const Werte& werte, int spalte, int zeile);

    // The stone takes `wert` and the picture named after it; its size and place stay.
    void set_wert(int spalte, int zeile, int wert);
    void set_zeiger_x(int spalte);
    void set_zeiger_y(int zeile);
    // Shows the stones of the chosen set and the pointer pulsing or still; the board's values
    // stay. Throws platform::ImageNotFound when the set lacks a clear stone asked for.
    void set_look(const Look& look);
    const Look& look() const { return look_; }

    // Advances every animation by one step.
    void move();
    // Clears the target to black and draws all sprites from the lowest depth up.
    void draw(platform::BackSurface& target) const;
    // One tick: move, then clear and draw.
    void tick(platform::BackSurface& target);

    const TStein& stein(int spalte, int zeile) const { return *steine_[index(spalte, zeile)]; }
    const TZeiger& zeiger() const { return *zeiger_; }
    const TBackg& hintergrund() const { return *hintergrund_; }
    const platform::SpriteEngine& engine() const { return engine_; }

    // The picture name for a stone value: its decimal text, "leer" for 0; of the clear set,
    // the text after "clear".
    static std::string picture_name(int wert, bool clear = false);

private:
    static std::size_t index(int spalte, int zeile);

    const platform::PictureSet& pictures_;
    platform::SpriteEngine engine_;
    std::array<TStein*, 64> steine_{};
    TZeiger* zeiger_ = nullptr;
    TBackg* hintergrund_ = nullptr;
    Look look_;
};

} // namespace tessarin::game
