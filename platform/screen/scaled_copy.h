#pragma once

// What changed between two frames, tile by tile, and the nearest-neighbour copy that puts a
// frame's rectangle onto a larger surface at a whole scale.

#include "platform/screen/scaling.h"

#include <SDL.h>
#include <vector>

namespace tessarin::platform {

// Side of the square tiles frames are compared in: it divides the game's 60-pixel cells and
// both sides of its 800 x 600 frame.
inline constexpr int change_tile = 20;

// The rectangles of `after` whose pixels differ from `before` (same size and format), as whole
// tiles of `tile` x `tile` pixels (clipped at the frame's edges): neighbouring changed tiles
// of a tile row are joined, and a run that continues one of the row above with the same
// columns extends it. Empty when the frames are equal; the whole frame when they differ in
// size or format.
std::vector<SDL_Rect> changed_rects(const SDL_Surface& before, const SDL_Surface& after,
                                    int tile = change_tile);

// Copies `rect` of `source` to `target` at the placement, each pixel as a scale x scale block,
// clipped to the target. Both surfaces must have the same bytes per pixel (convert first);
// the pixels are copied as they are.
void scale_copy(const SDL_Surface& source, const SDL_Rect& rect, SDL_Surface& target,
                const Placement& placement);

} // namespace tessarin::platform
