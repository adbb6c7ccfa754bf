#include "assets/generator/ico_writer.h"
#include "assets/generator/pictures.h"
#include "assets/generator/png_writer.h"
#include "tests/assets/loaded_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarin::assets::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t le16(const Bytes& b, std::size_t at) {
    return std::uint32_t{b.at(at)} | (std::uint32_t{b.at(at + 1)} << 8);
}

std::uint32_t le32(const Bytes& b, std::size_t at) {
    return le16(b, at) | (le16(b, at + 2) << 16);
}

std::uint32_t be32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) |
           (std::uint32_t{b.at(at + 2)} << 8) | std::uint32_t{b.at(at + 3)};
}

Bytes file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An icon file read back: its directory checked field by field, its pictures cut out.
struct ReadIcon {
    struct Entry {
        int width = 0;
        int height = 0;
        Bytes data;
    };
    std::vector<Entry> entries;
};

ReadIcon read_icon(const Bytes& ico) {
    ReadIcon out;
    EXPECT_EQ(le16(ico, 0), 0u) << "reserved";
    EXPECT_EQ(le16(ico, 2), 1u) << "an icon, not a cursor";
    const std::size_t count = le16(ico, 4);
    std::size_t expected_offset = 6 + 16 * count;
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const std::size_t at = 6 + 16 * i;
        EXPECT_EQ(ico.at(at + 2), 0) << "no palette";
        EXPECT_EQ(ico.at(at + 3), 0) << "reserved";
        EXPECT_EQ(le16(ico, at + 4), 1u) << "planes";
        EXPECT_EQ(le16(ico, at + 6), 32u) << "bits a pixel";
        const std::size_t size = le32(ico, at + 8);
        const std::size_t offset = le32(ico, at + 12);
        EXPECT_EQ(offset, expected_offset) << "pictures follow the directory without gaps";
        if (offset + size > ico.size()) {
            ADD_FAILURE() << "picture beyond the end of the file";
            return out;
        }
        ReadIcon::Entry entry;
        entry.width = ico[at] == 0 ? 256 : ico[at];
        entry.height = ico[at + 1] == 0 ? 256 : ico[at + 1];
        entry.data.assign(ico.begin() + static_cast<std::ptrdiff_t>(offset),
                          ico.begin() + static_cast<std::ptrdiff_t>(offset + size));
        out.entries.push_back(std::move(entry));
        expected_offset = offset + size;
    }
    EXPECT_EQ(expected_offset, ico.size()) << "nothing after the last picture";
    return out;
}

TEST(IcoWriter, DirectoryNamesEachPictureInOrder) {
    const std::vector<IconImage> images{
        {16, 16, Bytes(5, 0xA1)}, {48, 24, Bytes(300, 0xB2)}, {256, 256, Bytes(1, 0xC3)}};
    const ReadIcon icon = read_icon(encode_ico(images));
    ASSERT_EQ(icon.entries.size(), images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(icon.entries[i].width, images[i].width) << i;
        EXPECT_EQ(icon.entries[i].height, images[i].height) << i;
        EXPECT_EQ(icon.entries[i].data, images[i].png) << i;
    }
}

TEST(IcoWriter, RefusesWhatNoIconFileCanHold) {
    EXPECT_THROW(encode_ico({}), std::invalid_argument);
    for (const auto& [width, height] : {std::pair{0, 16}, {16, 0}, {257, 16}, {16, 257}}) {
        const std::vector<IconImage> images{{width, height, Bytes(4, 0)}};
        EXPECT_THROW(encode_ico(images), std::invalid_argument) << width << " x " << height;
    }
}

// The larger icons are the 16 x 16 picture enlarged, every pixel opaque.
TEST(IcoWriter, LargeIconsEnlargeTheSmallPicture) {
    const Image small = draw_icon(16);
    for (const int size : {48, 64, 128, 192, 256, 512}) {
        const Image large = draw_icon(size);
        ASSERT_EQ(large.width(), size);
        ASSERT_EQ(large.height(), size);
        const int block = size / 16;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                ASSERT_EQ(large.at(x, y), small.at(x / block, y / block))
                    << size << ": " << x << ',' << y;
            }
        }
    }
    EXPECT_THROW(draw_icon(100), std::invalid_argument);
}

// The maskable icon keeps the whole picture inside the circle a launcher keeps (80 % of the
// width), enlarged; lime everywhere else, to the edges.
TEST(IcoWriter, TheMaskableIconHoldsThePictureInTheSafeCircle) {
    const Image small = draw_icon(16);
    const Image icon = draw_maskable_icon();
    ASSERT_EQ(icon.width(), 512);
    ASSERT_EQ(icon.height(), 512);
    int left = 512;
    int right = -1;
    for (int x = 0; x < 512; ++x) {
        if (icon.at(x, 256) != icon.at(0, 0)) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // The picture's left column is lime like the ground; its right one is green.
    const int block = (right + 1 - 256) * 2 / 16;
    ASSERT_GT(block, 0);
    const int inset = 256 - 8 * block;
    for (const auto& [x, y] : {std::pair{0, 0}, {511, 511}, {0, 511}, {511, 0}}) {
        EXPECT_EQ(icon.at(x, y), (Rgba{0, 255, 0, 255})) << x << ',' << y;
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(icon.at(inset + x * block + block / 2, inset + y * block + block / 2),
                      small.at(x, y))
                << x << ',' << y;
        }
    }
    const double corner = std::hypot(8.0 * block, 8.0 * block);
    EXPECT_LE(corner, 0.4 * 512) << "a corner of the picture lies outside the safe circle";
    EXPECT_LT(left, 256);
}

// The SVG icon draws the same 16 x 16 squares: every pixel of the picture lies in exactly one
// rectangle of its colour.
TEST(IcoWriter, TheSvgIconDrawsThePicturesSquares) {
    const Image small = draw_icon(16);
    const std::string svg = draw_icon_svg();
    EXPECT_NE(svg.find("viewBox=\"0 0 16 16\""), std::string::npos);
    std::vector<int> covered(256, 0);
    std::size_t at = 0;
    int rects = 0;
    while ((at = svg.find("<rect ", at)) != std::string::npos) {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        unsigned r = 0;
        unsigned g = 0;
        unsigned b = 0;
        ASSERT_EQ(std::sscanf(svg.c_str() + at,
                              "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" "
                              "fill=\"#%2x%2x%2x\"/>",
                              &x, &y, &w, &h, &r, &g, &b),
                  7)
            << svg.substr(at, 80);
        for (int px = x; px < x + w; ++px) {
            for (int py = y; py < y + h; ++py) {
                ASSERT_TRUE(px >= 0 && px < 16 && py >= 0 && py < 16);
                ++covered[static_cast<std::size_t>(py * 16 + px)];
                EXPECT_EQ(small.at(px, py),
                          (Rgba{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                static_cast<std::uint8_t>(b), 255}))
                    << px << ',' << py;
            }
        }
        ++rects;
        ++at;
    }
    EXPECT_GT(rects, 16);
    for (std::size_t i = 0; i < covered.size(); ++i) {
        EXPECT_EQ(covered[i], 1) << "pixel " << i % 16 << ',' << i / 16;
    }
}

// The build's icon files: each the generator's picture of its size.
TEST(IcoWriter, TheBuildsIconFolderHoldsTheGeneratorsPictures) {
    const std::filesystem::path dir = TESSARIN_ICON_DIR;
    for (const int size : {16, 24, 32, 48, 64, 128, 192, 256, 512}) {
        EXPECT_EQ(file_bytes(dir / ("tessarin-" + std::to_string(size) + ".png")),
                  encode_png(draw_icon(size), true))
            << size;
    }
    EXPECT_EQ(file_bytes(dir / "tessarin-maskable.png"), encode_png(draw_maskable_icon(), true));
    const std::string svg = draw_icon_svg();
    EXPECT_EQ(file_bytes(dir / "tessarin.svg"), Bytes(svg.begin(), svg.end()));
}

// The build's icon file: 16 to 256 pixels, the set's two PNGs as they are, each the
// generator's picture of its size.
TEST(IcoWriter, TheBuildsIconFileHoldsTheSetsPngs) {
    const ReadIcon icon = read_icon(file_bytes(TESSARIN_WINDOWS_ICON));
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    ASSERT_EQ(icon.entries.size(), std::size(sizes));
    EXPECT_EQ(icon.entries[0].data, file_bytes(picture_dir / "tessarin-16.png"));
    EXPECT_EQ(icon.entries[2].data, file_bytes(picture_dir / "tessarin-32.png"));
    for (std::size_t i = 0; i < icon.entries.size(); ++i) {
        const auto& entry = icon.entries[i];
        SCOPED_TRACE(sizes[i]);
        EXPECT_EQ(entry.width, sizes[i]);
        EXPECT_EQ(entry.height, sizes[i]);
        // A PNG whose header (IHDR) gives the same size, 8-bit RGBA.
        ASSERT_GT(entry.data.size(), 33u);
        EXPECT_EQ(std::string(entry.data.begin() + 1, entry.data.begin() + 4), "PNG");
        EXPECT_EQ(std::string(entry.data.begin() + 12, entry.data.begin() + 16), "IHDR");
        EXPECT_EQ(be32(entry.data, 16), static_cast<std::uint32_t>(sizes[i]));
        EXPECT_EQ(be32(entry.data, 20), static_cast<std::uint32_t>(sizes[i]));
        EXPECT_EQ(entry.data[24], 8);
        EXPECT_EQ(entry.data[25], 6);
        EXPECT_EQ(entry.data, encode_png(draw_icon(sizes[i]), true));
    }
}

} // namespace
} // namespace tessarin::assets::testing
