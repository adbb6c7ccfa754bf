// The generated picture set, when the build has drawn it: every name the game asks for is
// there, and a composed frame keeps the board's exact colours and keys.
#include "game/board_view.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tessarin::game {
namespace {

using platform::BackSurface;
using platform::PictureSet;
using platform::Rgb;

class RealPictureSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path directory = TESSARIN_PICTURE_DIR;
        if (!std::filesystem::exists(directory / PictureSet::table_file_name)) {
            GTEST_SKIP() << "no generated picture set in " << directory;
        }
        pictures_ = std::make_unique<PictureSet>(directory);
    }
    std::unique_ptr<PictureSet> pictures_;
};

TEST_F(RealPictureSetTest, HoldsEveryNameTheGameAsksFor) {
    for (int wert = -11; wert <= 11; ++wert) {
        const auto& item = pictures_->find(BoardView::picture_name(wert));
        EXPECT_EQ(item.frame_width(), 60) << wert;
        EXPECT_EQ(item.frame_height(), 60) << wert;
        EXPECT_EQ(item.frame_count(), 1) << wert;
        EXPECT_EQ(item.transparent(), wert == 0) << wert;
    }
    EXPECT_EQ(pictures_->find("ZEIGER").frame_count(), 4);
    EXPECT_EQ(pictures_->find("Metall").frame_width(), 800);
    EXPECT_EQ(pictures_->find("metall").frame_height(), 600);
}

TEST_F(RealPictureSetTest, ComposesTheBoardWithExactKeys) {
    Werte werte{};
    for (std::size_t c = 0; c < 8; ++c) {
        for (std::size_t r = 0; r < 8; ++r) {
            const int v = static_cast<int>((c * 8 + r) % 11 + 1);
            werte[c][r] = (c + r) % 2 == 0 ? v : -v;
        }
    }
    BoardView view(*pictures_, werte, 2, 2);
    BackSurface back;
    view.tick(back);
    for (int y = 60; y < 540; ++y) {
        for (int x = 60; x < 540; ++x) {
            ASSERT_NE(back.pixel(x, y), (Rgb{0, 0, 0})) << x << "," << y;
        }
    }
    EXPECT_EQ(back.pixel(66, 66), (Rgb{0, 255, 16}));     // green face of (1, 1), key colour
    EXPECT_EQ(back.pixel(126, 66), (Rgb{255, 0, 0}));     // red face of (2, 1)
    EXPECT_EQ(back.pixel(120, 120), (Rgb{255, 255, 24})); // pointer frame 0, row 0
    EXPECT_EQ(back.pixel(179, 179), (Rgb{255, 255, 255}));

    view.set_wert(2, 2, 0);
    view.tick(back);
    EXPECT_EQ(back.pixel(124, 124), (Rgb{0, 0, 0}));
    EXPECT_EQ(back.pixel(175, 175), (Rgb{0, 0, 0}));
    EXPECT_NE(back.pixel(123, 150), (Rgb{0, 0, 0}));
}

} // namespace
} // namespace tessarin::game
