#include "game/board_view.h"
#include "tests/platform/draw/synthetic_pictures.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tessarin::game {
namespace {

using platform::BackSurface;
using platform::PictureSet;
using platform::Rgb;
using test::SyntheticPictures;

constexpr Rgb black{0, 0, 0};

// Every value -11..11 except 0 somewhere on the board, no cell empty.
Werte full_board() {
    Werte werte{};
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            const int v = (c * 8 + r) % 11 + 1;
            werte[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] =
                (c + r) % 2 == 0 ? v : -v;
        }
    }
    return werte;
}

class BoardViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files_ = std::make_unique<SyntheticPictures>();
        pictures_ = std::make_unique<PictureSet>(files_->directory());
    }
    static void TearDownTestSuite() {
        pictures_.reset();
        files_.reset();
    }

    // Checks that cell (c, r) shows its stone, except the outer `ring` pixels on every side.
    void expect_stone(const BoardView& view, int c, int r, int ring = 0) {
        const int wert = view.stein(c, r).wert;
        for (int y = ring; y < 60 - ring; ++y) {
            for (int x = ring; x < 60 - ring; ++x) {
                ASSERT_EQ(back_.pixel(c * 60 + x, r * 60 + y), SyntheticPictures::stone(wert, x, y))
                    << "cell " << c << "," << r << " at " << x << "," << y;
            }
        }
    }

    // Checks the pointer's 4-pixel ring around cell (c, r) in `frame`'s colour.
    void expect_ring(int c, int r, int frame) {
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 60; ++x) {
                if (x < 4 || x > 55 || y < 4 || y > 55) {
                    ASSERT_EQ(back_.pixel(c * 60 + x, r * 60 + y),
                              SyntheticPictures::zeiger_ring(frame))
                        << x << "," << y;
                }
            }
        }
    }

    static std::unique_ptr<SyntheticPictures> files_;
    static std::unique_ptr<PictureSet> pictures_;
    BackSurface back_;
};

std::unique_ptr<SyntheticPictures> BoardViewTest::files_;
std::unique_ptr<PictureSet> BoardViewTest::pictures_;

TEST_F(BoardViewTest, CreatesTheSixtySixSpritesInDepthOrder) {
    BoardView view(*pictures_, full_board(), 3, 5);
    const auto& order = view.engine().draw_order();
    ASSERT_EQ(order.size(), 66u);
    EXPECT_EQ(order.front(), &view.hintergrund());
    EXPECT_EQ(order[1], &view.stein(8, 8)); // created last, drawn first among the stones
    EXPECT_EQ(order[2], &view.stein(8, 7));
    EXPECT_EQ(order[64], &view.stein(1, 1));
    EXPECT_EQ(order.back(), &view.zeiger());

    EXPECT_EQ(view.stein(4, 6).x, 240.0);
    EXPECT_EQ(view.stein(4, 6).y, 360.0);
    EXPECT_EQ(view.stein(4, 6).depth(), 1);
    EXPECT_EQ(view.stein(4, 6).picture, &pictures_->find(std::to_string(view.stein(4, 6).wert)));
    EXPECT_EQ(view.zeiger().x, 180.0);
    EXPECT_EQ(view.zeiger().y, 300.0);
    EXPECT_EQ(view.zeiger().width, 60);
    EXPECT_EQ(view.zeiger().animation.count, 4);
    EXPECT_EQ(view.hintergrund().width, 800);
    EXPECT_EQ(view.hintergrund().height, 600);
    EXPECT_EQ(view.hintergrund().depth(), 0);
}

// "leer" is stored with frame size 0 x 0 and still gives a 60 x 60 stone; a stone's picture
// changes, never its size or place.
TEST_F(BoardViewTest, EmptyCellsAreSixtyBySixtyAndStonesNeverMove) {
    Werte werte = full_board();
    werte[1][2] = 0; // cell (2, 3)
    BoardView view(*pictures_, werte, 3, 3);
    EXPECT_EQ(view.stein(2, 3).picture, &pictures_->find("leer"));
    EXPECT_EQ(view.stein(2, 3).width, 60);
    EXPECT_EQ(view.stein(2, 3).height, 60);

    for (const int wert : {0, 11, -11, 0, 5}) {
        view.set_wert(5, 7, wert);
        EXPECT_EQ(view.stein(5, 7).wert, wert);
        EXPECT_EQ(view.stein(5, 7).picture, &pictures_->find(BoardView::picture_name(wert)));
        EXPECT_EQ(view.stein(5, 7).width, 60);
        EXPECT_EQ(view.stein(5, 7).height, 60);
        EXPECT_EQ(view.stein(5, 7).x, 300.0);
        EXPECT_EQ(view.stein(5, 7).y, 420.0);
    }
    EXPECT_THROW(view.set_wert(5, 7, 12), platform::ImageNotFound);
}

// A full board: the stones cover the board window, green faces show although they equal the
// background's key, the background shows around the window and never over a stone, and the
// pointer covers the outer 4 pixels of its stone with the inner 52 x 52 visible.
TEST_F(BoardViewTest, ComposesAFullBoard) {
    BoardView view(*pictures_, full_board(), 4, 2);
    view.tick(back_);

    for (int y = 60; y < 540; ++y) {
        for (int x = 60; x < 540; ++x) {
            ASSERT_NE(back_.pixel(x, y), black) << x << "," << y;
        }
    }
    for (int c = 1; c <= 8; ++c) {
        for (int r = 1; r <= 8; ++r) {
            expect_stone(view, c, r, c == 4 && r == 2 ? 4 : 0);
        }
    }
    ASSERT_GT(view.stein(1, 1).wert, 0);
    EXPECT_EQ(back_.pixel(90, 90), SyntheticPictures::green_face);
    expect_ring(4, 2, 0);

    for (const auto& [x, y] : {std::pair{0, 0}, {59, 300}, {540, 540}, {799, 599}, {300, 59}}) {
        EXPECT_EQ(back_.pixel(x, y), SyntheticPictures::metall(x, y)) << x << "," << y;
    }
}

// A take empties the cell: from the next frame it shows black, with the pointer's ring still
// drawn around it; the other stones stay.
TEST_F(BoardViewTest, EmptiedCellShowsBlackInsideThePointerRing) {
    BoardView view(*pictures_, full_board(), 6, 8);
    view.tick(back_);
    view.set_wert(6, 8, 0);
    view.tick(back_);
    for (int y = 4; y < 56; ++y) {
        for (int x = 4; x < 56; ++x) {
            ASSERT_EQ(back_.pixel(360 + x, 480 + y), black) << x << "," << y;
        }
    }
    expect_ring(6, 8, 0);
    expect_stone(view, 6, 7);
    expect_stone(view, 5, 8);

    // The pointer moves on: the empty cell is black to its edges.
    view.set_zeiger_x(7);
    view.tick(back_);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            ASSERT_EQ(back_.pixel(360 + x, 480 + y), black) << x << "," << y;
        }
    }
    expect_ring(7, 8, 0);
    expect_stone(view, 7, 8, 4);
    view.set_zeiger_y(1);
    view.tick(back_);
    expect_ring(7, 1, 0);
    expect_stone(view, 7, 8);
}

TEST_F(BoardViewTest, PointerPulsesThroughItsFrames) {
    BoardView view(*pictures_, full_board(), 1, 1);
    const std::vector<int> expected{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2,
                                    2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 0};
    std::vector<int> shown;
    for (int tick = 1; tick <= 27; ++tick) {
        view.tick(back_);
        for (int frame = 0; frame < 4; ++frame) {
            if (back_.pixel(60, 60) == SyntheticPictures::zeiger_ring(frame)) {
                shown.push_back(frame);
            }
        }
    }
    EXPECT_EQ(shown, expected);
    expect_stone(view, 1, 1, 4);
}

} // namespace
} // namespace tessarin::game
