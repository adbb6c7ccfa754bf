#pragma once

#include "assets/generator/image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tessarin::assets {

// CRC-32 as PNG chunks use it (polynomial 0xEDB88320, starting and ending inverted).
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

// Adler-32 as zlib streams end with it.
std::uint32_t adler32(std::span<const std::uint8_t> bytes);

// An 8-bit RGBA (colour type 6) or RGB (colour type 2) PNG whose image data is a zlib stream
// of stored, uncompressed deflate blocks.
std::vector<std::uint8_t> encode_png(const Image& image, bool with_alpha);

} // namespace tessarin::assets
