#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessarin::assets {

// One picture of an icon file: its size in pixels and its PNG file's bytes.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> png;
};

// An icon file (.ico) holding the PNGs as they are, as Windows reads them since Vista: the
// header, one directory entry per picture in the given order (32 bits a pixel, a size of 256
// written as 0), then the pictures one after the other. Sizes run from 1 to 256; throws
// std::invalid_argument for another size or no picture at all.
std::vector<std::uint8_t> encode_ico(std::span<const IconImage> images);

} // namespace tessarin::assets
