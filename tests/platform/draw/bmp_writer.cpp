#include "tests/platform/draw/bmp_writer.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace tessarin::test {
namespace {

void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFFu));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFFu);
    put16(out, value >> 16);
}

int narrow5(std::uint8_t level) {
    const int v = level >> 3;
    if (widen5(v) != level) {
        throw std::invalid_argument("colour level is no widened 5-bit level");
    }
    return v;
}

} // namespace

void write_bmp(const std::filesystem::path& path, int width, int height, int bits,
               const PixelFunction& pixel) {
    const int bytes = bits / 8;
    const int row_size = (width * bytes + 3) / 4 * 4;
    const auto image_size = static_cast<std::uint32_t>(row_size * height);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + image_size);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<unsigned>(bits));
    put32(out, 0); // no compression, no masks
    put32(out, image_size);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const auto row_start = out.size();
        for (int x = 0; x < width; ++x) {
            const platform::Rgb c = pixel(x, y);
            if (bits == 16) {
                put16(out, static_cast<unsigned>((narrow5(c.r) << 10) | (narrow5(c.g) << 5) |
                                                 narrow5(c.b)));
            } else {
                out.push_back(c.b);
                out.push_back(c.g);
                out.push_back(c.r);
            }
        }
        out.resize(row_start + static_cast<std::size_t>(row_size), 0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace tessarin::test
