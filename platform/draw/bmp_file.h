#pragma once

#include <SDL.h>
#include <cstdint>
#include <filesystem>

namespace tessarin::platform {

// The most pixels a picture file may hold: far above the largest picture of the game
// (800 x 600), far below what a damaged header could make SDL allocate and clear.
inline constexpr std::int64_t max_bmp_pixels = 16 * 1024 * 1024;

// SDL_LoadBMP, but a file whose header claims more than max_bmp_pixels is refused before
// anything is allocated: null, with SDL_GetError() saying so. The caller owns the result.
SDL_Surface* load_bmp(const std::filesystem::path& file);

} // namespace tessarin::platform
