#include "assets/generator/bmp_writer.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace tessarin::assets {
namespace {

constexpr std::uint32_t file_header_size = 14;
constexpr std::uint32_t info_header_size = 40;
constexpr std::uint32_t v4_header_size = 108;
constexpr std::uint32_t bi_rgb = 0;
constexpr std::uint32_t bi_bitfields = 3;
constexpr std::uint32_t lcs_srgb = 0x73524742;  // 'sRGB'
constexpr std::int32_t pixels_per_metre = 2835; // 72 dots per inch

class ByteWriter {
public:
    void u8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v & 0xFFu)); }
    void u16(std::uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFFu);
        u16(v >> 16);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }

    std::vector<std::uint8_t> bytes;
};

std::uint32_t row_size(const Image& image, std::uint32_t bytes_per_pixel) {
    const std::uint32_t raw = static_cast<std::uint32_t>(image.width()) * bytes_per_pixel;
    return (raw + 3u) & ~3u;
}

std::uint32_t level5(std::uint8_t v) {
    const int level = v >> 3;
    if (widen5(level) != v) {
        throw std::invalid_argument("value " + std::to_string(v) + " is not a widened 5-bit level");
    }
    return static_cast<std::uint32_t>(level);
}

// File header, then an info header of `header_size` bytes up to biClrImportant.
ByteWriter headers(const Image& image, std::uint32_t header_size, std::uint32_t bits,
                   std::uint32_t compression) {
    const std::uint32_t image_size =
        row_size(image, bits / 8) * static_cast<std::uint32_t>(image.height());
    const std::uint32_t offset = file_header_size + header_size;
    ByteWriter w;
    w.u8('B');
    w.u8('M');
    w.u32(offset + image_size);
    w.u32(0);
    w.u32(offset);
    w.u32(header_size);
    w.i32(image.width());
    w.i32(image.height()); // positive: bottom-up
    w.u16(1);
    w.u16(bits);
    w.u32(compression);
    w.u32(image_size);
    w.i32(pixels_per_metre);
    w.i32(pixels_per_metre);
    w.u32(0);
    w.u32(0);
    return w;
}

template <typename PixelWriter>
void pixel_rows(ByteWriter& w, const Image& image, std::uint32_t bytes_per_pixel,
                PixelWriter write_pixel) {
    const std::uint32_t padding = row_size(image, bytes_per_pixel) -
                                  static_cast<std::uint32_t>(image.width()) * bytes_per_pixel;
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            write_pixel(w, image.at(x, y));
        }
        for (std::uint32_t i = 0; i < padding; ++i) {
            w.u8(0);
        }
    }
}

} // namespace

std::vector<std::uint8_t> encode_bmp16(const Image& image) {
    ByteWriter w = headers(image, info_header_size, 16, bi_rgb);
    pixel_rows(w, image, 2, [](ByteWriter& out, Rgba c) {
        out.u16((level5(c.r) << 10) | (level5(c.g) << 5) | level5(c.b));
    });
    return std::move(w.bytes);
}

std::vector<std::uint8_t> encode_bmp24(const Image& image) {
    ByteWriter w = headers(image, info_header_size, 24, bi_rgb);
    pixel_rows(w, image, 3, [](ByteWriter& out, Rgba c) {
        out.u8(c.b);
        out.u8(c.g);
        out.u8(c.r);
    });
    return std::move(w.bytes);
}

std::vector<std::uint8_t> encode_bmp32(const Image& image) {
    ByteWriter w = headers(image, info_header_size, 32, bi_rgb);
    pixel_rows(w, image, 4, [](ByteWriter& out, Rgba c) {
        out.u8(c.b);
        out.u8(c.g);
        out.u8(c.r);
        out.u8(255);
    });
    return std::move(w.bytes);
}

std::vector<std::uint8_t> encode_bmp32_alpha(const Image& image) {
    ByteWriter w = headers(image, v4_header_size, 32, bi_bitfields);
    w.u32(0x00FF0000u); // red mask
    w.u32(0x0000FF00u); // green mask
    w.u32(0x000000FFu); // blue mask
    w.u32(0xFF000000u); // alpha mask
    w.u32(lcs_srgb);
    for (int i = 0; i < 9 + 3; ++i) { // end points, then red, green, blue gamma
        w.u32(0);
    }
    pixel_rows(w, image, 4, [](ByteWriter& out, Rgba c) {
        out.u8(c.b);
        out.u8(c.g);
        out.u8(c.r);
        out.u8(c.a);
    });
    return std::move(w.bytes);
}

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace tessarin::assets
