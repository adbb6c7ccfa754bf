#pragma once

#include "platform/draw/colour.h"

#include <filesystem>
#include <functional>

namespace tessarin::test {

using PixelFunction = std::function<platform::Rgb(int x, int y)>;

// Writes an uncompressed bottom-up BMP without palette: 24-bit (blue, green, red) or 16-bit
// 5-5-5. For 16 bits every colour must be a widened 5-bit level (v * 8 + v / 4).
void write_bmp(const std::filesystem::path& path, int width, int height, int bits,
               const PixelFunction& pixel);

// The 8-bit level a stored 5-bit level widens to.
constexpr std::uint8_t widen5(int level) {
    return static_cast<std::uint8_t>(level * 8 + level / 4);
}

} // namespace tessarin::test
