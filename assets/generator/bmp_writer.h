#pragma once

#include "assets/generator/image.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tessarin::assets {

// Device-independent bitmaps as SDL_LoadBMP reads them; all rows run bottom-up.

// 16 bits a pixel, 5-5-5 (bits 14-10 red, 9-5 green, 4-0 blue, bit 15 zero), BI_RGB.
// Every channel must be a widened 5-bit level; anything else throws std::invalid_argument.
std::vector<std::uint8_t> encode_bmp16(const Image& image);

// 24 bits a pixel: blue, green, red.
std::vector<std::uint8_t> encode_bmp24(const Image& image);

// 32 bits a pixel, BI_RGB: blue, green, red and a fourth byte of 255.
std::vector<std::uint8_t> encode_bmp32(const Image& image);

// 32 bits a pixel with alpha: a BITMAPV4HEADER with red, green, blue and alpha masks,
// so that the alpha channel survives loading.
std::vector<std::uint8_t> encode_bmp32_alpha(const Image& image);

// Writes the bytes to the file, replacing it; throws std::runtime_error on failure.
void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace tessarin::assets
