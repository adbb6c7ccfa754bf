/*
 * Packs finished PNG files into one Windows icon. encode_ico writes the header, then the
 * directory, then the PNG bytes, with multi-byte numbers low byte first. Width and height are
 * written as given, without a look into the PNG, so the caller has to keep them in step with it.
 */
#include "assets/generator/ico_writer.h"

#include <limits>
#include <stdexcept>

namespace tessarin::assets {
namespace {

constexpr std::size_t header_size = 6;
constexpr std::size_t entry_size = 16;

void put_u16_le(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFFu));
}

void put_u32_le(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_u16_le(out, v & 0xFFFFu);
    put_u16_le(out, v >> 16);
}

// A directory entry's one byte for a side: 256 is written as 0.
std::uint8_t side_byte(int side) {
    if (side < 1 || side > 256) {
        throw std::invalid_argument("an icon's pictures measure 1 to 256 pixels a side");
    }
    return static_cast<std::uint8_t>(side == 256 ? 0 : side);
}

} // namespace

std::vector<std::uint8_t> encode_ico(std::span<const IconImage> images) {
    // The picture count is a 16-bit field, hence the upper limit.
    if (images.empty() || images.size() > std::numeric_limits<std::uint16_t>::max()) {
        throw std::invalid_argument("an icon file holds 1 to 65535 pictures");
    }
    std::vector<std::uint8_t> out;
    put_u16_le(out, 0); // reserved
    put_u16_le(out, 1); // an icon (2 would be a cursor)
    put_u16_le(out, static_cast<std::uint32_t>(images.size()));
    // The first picture starts behind the header and the whole directory: with two pictures at 6 +
    // 16 * 2 = 38. Each entry then moves offset on by its PNG's size.
    std::size_t offset = header_size + entry_size * images.size();
    for (const IconImage& image : images) {
        out.push_back(side_byte(image.width));
        out.push_back(side_byte(image.height));
        out.push_back(0);    // no palette
        out.push_back(0);    // reserved
        put_u16_le(out, 1);  // colour planes
        put_u16_le(out, 32); // bits a pixel
        put_u32_le(out, static_cast<std::uint32_t>(image.png.size()));
        put_u32_le(out, static_cast<std::uint32_t>(offset));
        offset += image.png.size();
    }
    // The order must be that of the entries, or their offsets would point at the wrong pictures.
    for (const IconImage& image : images) {
        out.insert(out.end(), image.png.begin(), image.png.end());
    }
    return out;
}

} // namespace tessarin::assets
