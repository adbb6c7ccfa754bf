#include "assets/generator/png_writer.h"
#include "tests/assets/loaded_picture.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin::assets::testing {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colour_type = 0;
    std::vector<std::uint8_t> raw; // filter byte and pixels, row by row
};

// Reads a PNG as written by our writer: checks every chunk's CRC and the zlib stream of
// stored blocks with its Adler-32.
DecodedPng decode(const std::vector<std::uint8_t>& png) {
    const std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    DecodedPng out;
    std::vector<std::uint8_t> zlib;
    std::size_t at = 8;
    std::string last;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = be32(png, at);
        const std::vector<std::uint8_t> typed(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                              png.begin() +
                                                  static_cast<std::ptrdiff_t>(at + 8 + length));
        last = std::string(typed.begin(), typed.begin() + 4);
        EXPECT_EQ(crc32(typed), be32(png, at + 8 + length)) << last;
        if (last == "IHDR") {
            out.width = be32(typed, 4);
            out.height = be32(typed, 8);
            out.colour_type = typed[13];
        } else if (last == "IDAT") {
            zlib.insert(zlib.end(), typed.begin() + 4, typed.end());
        }
        at += 12 + length;
    }
    EXPECT_EQ(last, "IEND");
    EXPECT_EQ(at, png.size());
    EXPECT_EQ((zlib[0] * 256 + zlib[1]) % 31, 0) << "zlib header check";
    std::size_t pos = 2;
    bool final_block = false;
    while (!final_block) {
        final_block = (zlib[pos] & 1) != 0;
        EXPECT_EQ(zlib[pos] & 6, 0) << "stored block";
        const unsigned len = unsigned{zlib[pos + 1]} | (unsigned{zlib[pos + 2]} << 8);
        const unsigned nlen = unsigned{zlib[pos + 3]} | (unsigned{zlib[pos + 4]} << 8);
        EXPECT_EQ(len ^ 0xFFFFu, nlen);
        out.raw.insert(out.raw.end(), zlib.begin() + static_cast<std::ptrdiff_t>(pos + 5),
                       zlib.begin() + static_cast<std::ptrdiff_t>(pos + 5 + len));
        pos += 5 + len;
    }
    EXPECT_EQ(pos + 4, zlib.size());
    EXPECT_EQ(adler32(out.raw), be32(zlib, pos));
    return out;
}

TEST(Checksums, MatchPublishedCheckValues) {
    EXPECT_EQ(crc32(bytes_of("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32(bytes_of("IEND")), 0xAE426082u);
    EXPECT_EQ(adler32(bytes_of("Wikipedia")), 0x11E60398u);
    EXPECT_EQ(adler32({}), 1u);
}

TEST(PngWriter, LargePictureSpansSeveralStoredBlocks) {
    Image image(200, 120);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 200; ++x) {
            image.at(x, y) = Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                  static_cast<std::uint8_t>(x ^ y), 255};
        }
    }
    const DecodedPng png = decode(encode_png(image, false));
    ASSERT_EQ(png.raw.size(), 120u * (1u + 200u * 3u)); // more than one 65535-byte block
    EXPECT_EQ(png.colour_type, 2);
    EXPECT_EQ(png.raw[1 + 3 * 7], 7);
    EXPECT_EQ(png.raw[(1 + 600) * 5 + 1 + 3 * 9 + 1], 5);
}

TEST(PngWriter, DesktopIconsEqualTheWindowIcons) {
    for (const int size : {16, 32}) {
        SCOPED_TRACE(size);
        std::ifstream in(picture_dir / ("tessarin-" + std::to_string(size) + ".png"),
                         std::ios::binary);
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
        const DecodedPng png = decode(file);
        ASSERT_EQ(png.width, static_cast<std::uint32_t>(size));
        ASSERT_EQ(png.height, static_cast<std::uint32_t>(size));
        ASSERT_EQ(png.colour_type, 6);
        const LoadedPicture bmp("icon" + std::to_string(size) + ".bmp");
        for (int y = 0; y < size; ++y) {
            const auto row = static_cast<std::size_t>(y * (1 + 4 * size));
            ASSERT_EQ(png.raw[row], 0) << "filter";
            for (int x = 0; x < size; ++x) {
                const std::size_t p = row + 1 + 4 * static_cast<std::size_t>(x);
                EXPECT_EQ(png.raw[p + 3], bmp.alpha(x, y));
                if (png.raw[p + 3] != 0) {
                    EXPECT_EQ((Colour{png.raw[p], png.raw[p + 1], png.raw[p + 2]}), bmp.rgb(x, y));
                }
            }
        }
    }
}

} // namespace
} // namespace tessarin::assets::testing
