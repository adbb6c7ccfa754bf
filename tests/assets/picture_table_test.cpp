#include "assets/picture_table.h"
#include "tests/assets/loaded_picture.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace tessarin::assets::testing {
namespace {

struct ExpectedItem {
    const char* name;
    int width;
    int height;
    int frame_width;
    int frame_height;
    int frames;
    bool transparent;
    std::uint32_t key;
    int bits;
};

constexpr std::uint32_t green_key = 12451765;
constexpr std::uint32_t red_key = 11908607;

// The game screen's picture set, in its order.
constexpr std::array<ExpectedItem, 47> expected_items{{
    {"1", 60, 60, 60, 60, 1, false, green_key, 16},
    {"2", 60, 60, 60, 60, 1, false, green_key, 16},
    {"3", 60, 60, 60, 60, 1, false, green_key, 16},
    {"4", 60, 60, 60, 60, 1, false, green_key, 16},
    {"5", 60, 60, 60, 60, 1, false, green_key, 16},
    {"6", 60, 60, 60, 60, 1, false, green_key, 16},
    {"7", 60, 60, 60, 60, 1, false, green_key, 16},
    {"8", 60, 60, 60, 60, 1, false, green_key, 16},
    {"9", 60, 60, 60, 60, 1, false, green_key, 16},
    {"10", 60, 60, 60, 60, 1, false, green_key, 16},
    {"11", 60, 60, 60, 60, 1, false, green_key, 16},
    {"-1", 60, 60, 60, 60, 1, false, red_key, 16},
    {"-2", 60, 60, 60, 60, 1, false, red_key, 16},
    {"-3", 60, 60, 60, 60, 1, false, red_key, 16},
    {"-4", 60, 60, 60, 60, 1, false, red_key, 16},
    {"-5", 60, 60, 60, 60, 1, false, red_key, 16},
    {"-6", 60, 60, 60, 60, 1, false, red_key, 16},
    {"-7", 60, 60, 60, 60, 1, false, red_key, 16},
    {"-8", 60, 60, 60, 60, 1, false, red_key, 16},
    {"-9", 60, 60, 60, 60, 1, false, red_key, 16},
    {"-10", 60, 60, 60, 60, 1, false, red_key, 16},
    {"-11", 60, 60, 60, 60, 1, false, red_key, 16},
    {"zeiger", 240, 60, 60, 60, 4, true, 65280, 16},
    {"leer", 60, 60, 60, 60, 1, true, 1113856, 24},
    {"metall", 800, 600, 800, 600, 1, true, 1113856, 24},
    {"clear1", 60, 60, 60, 60, 1, false, green_key, 16},
    {"clear2", 60, 60, 60, 60, 1, false, green_key, 16},
    {"clear3", 60, 60, 60, 60, 1, false, green_key, 16},
    {"clear4", 60, 60, 60, 60, 1, false, green_key, 16},
    {"clear5", 60, 60, 60, 60, 1, false, green_key, 16},
    {"clear6", 60, 60, 60, 60, 1, false, green_key, 16},
    {"clear7", 60, 60, 60, 60, 1, false, green_key, 16},
    {"clear8", 60, 60, 60, 60, 1, false, green_key, 16},
    {"clear9", 60, 60, 60, 60, 1, false, green_key, 16},
    {"clear10", 60, 60, 60, 60, 1, false, green_key, 16},
    {"clear11", 60, 60, 60, 60, 1, false, green_key, 16},
    {"clear-1", 60, 60, 60, 60, 1, false, red_key, 16},
    {"clear-2", 60, 60, 60, 60, 1, false, red_key, 16},
    {"clear-3", 60, 60, 60, 60, 1, false, red_key, 16},
    {"clear-4", 60, 60, 60, 60, 1, false, red_key, 16},
    {"clear-5", 60, 60, 60, 60, 1, false, red_key, 16},
    {"clear-6", 60, 60, 60, 60, 1, false, red_key, 16},
    {"clear-7", 60, 60, 60, 60, 1, false, red_key, 16},
    {"clear-8", 60, 60, 60, 60, 1, false, red_key, 16},
    {"clear-9", 60, 60, 60, 60, 1, false, red_key, 16},
    {"clear-10", 60, 60, 60, 60, 1, false, red_key, 16},
    {"clear-11", 60, 60, 60, 60, 1, false, red_key, 16},
}};

std::uint32_t le32(const std::vector<char>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return v;
}

TEST(PictureTable, ListsEveryItemWithItsSizeFramesAndKey) {
    const std::vector<PictureEntry> table = generated_table();
    ASSERT_EQ(table.size(), expected_items.size());
    const std::regex shell_friendly("[A-Za-z0-9._-]+");
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ExpectedItem& want = expected_items[i];
        const PictureEntry& got = table[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(got.name, want.name);
        EXPECT_TRUE(std::regex_match(got.file, shell_friendly)) << got.file;
        EXPECT_EQ(got.transparent, want.transparent);
        EXPECT_EQ(got.key, want.key);

        const LoadedPicture picture(got.file);
        EXPECT_EQ(picture.width(), want.width);
        EXPECT_EQ(picture.height(), want.height);
        const int frame_w = got.pattern_width == 0 ? picture.width() : got.pattern_width;
        const int frame_h = got.pattern_height == 0 ? picture.height() : got.pattern_height;
        EXPECT_EQ(frame_w, want.frame_width);
        EXPECT_EQ(frame_h, want.frame_height);
        EXPECT_EQ((picture.width() / frame_w) * (picture.height() / frame_h), want.frames);
        EXPECT_EQ(picture.format().BytesPerPixel * 8, want.bits);
    }
    EXPECT_EQ(entry_named("leer").pattern_width, 0);
    EXPECT_EQ(entry_named("leer").pattern_height, 0);
}

// The stored files: BI_RGB, rows bottom-up, 16-bit pixels 5-5-5 with bit 15 clear.
TEST(PictureTable, FilesAreUncompressedBottomUpBitmaps) {
    for (const PictureEntry& entry : generated_table()) {
        SCOPED_TRACE(entry.name);
        std::ifstream in(picture_dir / entry.file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(le32(bytes, 30), 0u) << "compression";
        EXPECT_LT(static_cast<std::int32_t>(le32(bytes, 22)), 1 << 20) << "height must be > 0";
        EXPECT_GT(static_cast<std::int32_t>(le32(bytes, 22)), 0);

        const LoadedPicture picture(entry.file);
        if (picture.format().BytesPerPixel == 2) {
            EXPECT_EQ(picture.format().format, SDL_PIXELFORMAT_RGB555);
            EXPECT_EQ(picture.format().Rmask, 0x7C00u);
            EXPECT_EQ(picture.format().Gmask, 0x03E0u);
            EXPECT_EQ(picture.format().Bmask, 0x001Fu);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    ASSERT_EQ(picture.raw(x, y) & 0x8000u, 0u) << x << ',' << y;
                }
            }
        }
    }
}

TEST(PictureTableReader, SkipsCommentsAndRejectsMalformedLines) {
    std::istringstream good("# comment\n\nzeiger zeiger.bmp 60 60 1 65280\r\n"
                            "leer leer.bmp 0 0 1 1113856\n");
    const auto entries = read_picture_table(good);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "zeiger");
    EXPECT_EQ(entries[0].file, "zeiger.bmp");
    EXPECT_EQ(entries[0].pattern_width, 60);
    EXPECT_TRUE(entries[0].transparent);
    EXPECT_EQ(entries[0].key, 65280u);
    EXPECT_EQ(entries[1].pattern_height, 0);
    EXPECT_EQ(format_picture_entry(entries[1]), "leer leer.bmp 0 0 1 1113856");

    for (const char* bad : {"leer leer.bmp 0 0 1", "leer  leer.bmp 0 0 1 1113856",
                            "leer leer.bmp 0 0 2 1113856", "leer leer.bmp 0 x 1 1113856",
                            "leer leer.bmp 0 0 1 16777216", "leer leer.bmp -1 0 1 5"}) {
        std::istringstream in(bad);
        EXPECT_THROW(read_picture_table(in), std::runtime_error) << bad;
    }
}

} // namespace
} // namespace tessarin::assets::testing
