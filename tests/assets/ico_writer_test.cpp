#include "assets/generator/ico_writer.h"
#include "assets/generator/pictures.h"
#include "tests/assets/loaded_picture.h"

#include <cstdint>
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
    for (const int size : {48, 256}) {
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
    EXPECT_THROW(draw_icon(64), std::invalid_argument);
}

// The build's icon file: the set's two PNGs as they are, then 48 and 256 pixels.
TEST(IcoWriter, TheBuildsIconFileHoldsTheSetsPngs) {
    const ReadIcon icon = read_icon(file_bytes(TESSARIN_WINDOWS_ICON));
    ASSERT_EQ(icon.entries.size(), 4u);
    EXPECT_EQ(icon.entries[0].data, file_bytes(picture_dir / "tessarin-16.png"));
    EXPECT_EQ(icon.entries[1].data, file_bytes(picture_dir / "tessarin-32.png"));
    const int sizes[] = {16, 32, 48, 256};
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
    }
}

} // namespace
} // namespace tessarin::assets::testing
