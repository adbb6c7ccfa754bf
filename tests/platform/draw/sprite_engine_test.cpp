#include "platform/draw/sprite_engine.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace tessarin::platform {
namespace {

class Plain : public Sprite {};

std::vector<const Sprite*> order(const SpriteEngine& engine) {
    return {engine.draw_order().begin(), engine.draw_order().end()};
}

// A flat 10 x 10 opaque picture item.
PictureItem flat_item(Rgb colour) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 10, 10, 24, SDL_PIXELFORMAT_BGR24));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, colour.r, colour.g, colour.b));
    return PictureItem("flat", Picture(*s, std::nullopt), 0, 0, false, Rgb{});
}

// A sprite enters before every sprite of equal depth; a depth change re-inserts it at once.
TEST(SpriteEngineTest, KeepsDepthOrderWithNewcomersFirst) {
    SpriteEngine engine;
    auto& a = engine.create<Plain>();
    auto& b = engine.create<Plain>();
    auto& c = engine.create<Plain>();
    EXPECT_EQ(order(engine), (std::vector<const Sprite*>{&c, &b, &a}));

    b.set_depth(1);
    EXPECT_EQ(order(engine), (std::vector<const Sprite*>{&c, &a, &b}));

    auto& d = engine.create<Plain>();
    EXPECT_EQ(order(engine), (std::vector<const Sprite*>{&d, &c, &a, &b}));

    d.set_depth(1);
    EXPECT_EQ(order(engine), (std::vector<const Sprite*>{&c, &a, &d, &b}));

    a.set_depth(-1);
    c.set_depth(5);
    EXPECT_EQ(order(engine), (std::vector<const Sprite*>{&a, &d, &b, &c}));

    b.set_depth(1); // setting the same depth again still moves it before its equals
    EXPECT_EQ(order(engine), (std::vector<const Sprite*>{&a, &b, &d, &c}));
    EXPECT_EQ(engine.size(), 4u);
}

TEST(SpriteEngineTest, DrawsVisibleSpritesLowestDepthFirstAtWholePixels) {
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    const PictureItem red_item = flat_item(red);
    const PictureItem blue_item = flat_item(blue);
    SpriteEngine engine;
    auto& top = engine.create<Plain>();
    top.picture = &red_item;
    top.x = 15.9; // drawn from x 15
    top.y = 0.7;  // drawn from y 0
    top.set_depth(1);
    auto& below = engine.create<Plain>();
    below.picture = &blue_item;
    below.x = -0.5; // truncated toward zero: drawn from x 0
    auto& hidden = engine.create<Plain>();
    hidden.picture = &red_item;
    hidden.x = 100;
    hidden.visible = false;
    engine.create<Plain>(); // without a picture: draws nothing

    BackSurface back;
    engine.draw(back);
    EXPECT_EQ(back.pixel(0, 0), blue);
    EXPECT_EQ(back.pixel(9, 9), blue);
    EXPECT_EQ(back.pixel(10, 0), Rgb{});
    EXPECT_EQ(back.pixel(15, 9), red);
    EXPECT_EQ(back.pixel(24, 0), red);
    EXPECT_EQ(back.pixel(14, 5), Rgb{});
    EXPECT_EQ(back.pixel(100, 0), Rgb{});

    below.set_depth(2); // now over the red one where they meet
    below.x = 12;
    engine.draw(back);
    EXPECT_EQ(back.pixel(16, 5), blue);
    EXPECT_EQ(back.pixel(22, 5), red);
}

// The pointer's animation: 4 frames, looped, 0.15 frames per move, from position 0.
TEST(AnimationTest, PointerFramesOverTwentySevenTicks) {
    Animation zeiger{.count = 4, .looped = true, .speed = 0.15, .position = 0, .first = 0};
    const std::vector<int> expected{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2,
                                    2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 0};
    std::vector<int> frames;
    for (int tick = 1; tick <= 27; ++tick) {
        zeiger.advance(1);
        frames.push_back(zeiger.frame());
    }
    EXPECT_EQ(frames, expected);
}

TEST(AnimationTest, StepRules) {
    struct Case {
        const char* what;
        Animation start;
        int move_count;
        double position;
        double speed;
    };
    const Case cases[] = {
        {"looped wraps", {4, true, 1.5, 3.0, 0}, 1, 0.5, 1.5},
        {"looped backwards", {4, true, -1.5, 0.0, 0}, 1, 2.5, -1.5},
        {"looped move count", {4, true, 1.0, 0.0, 0}, 9, 1.0, 1.0},
        {"looped without frames", {0, true, 1.0, 0.5, 0}, 1, 1.5, 1.0},
        {"stops on the last frame", {3, false, 1.0, 1.0, 0}, 2, 2.0, 0.0},
        {"stays below the end", {3, false, 0.5, 1.0, 0}, 2, 2.0, 0.5},
        {"stops at the start", {3, false, -0.5, 0.25, 0}, 1, 0.0, 0.0},
        {"one frame settles", {1, false, 0.02, 0.99, 0}, 1, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        Animation a = c.start;
        a.advance(c.move_count);
        EXPECT_DOUBLE_EQ(a.position, c.position) << c.what;
        EXPECT_DOUBLE_EQ(a.speed, c.speed) << c.what;
    }
}

TEST(AnimationTest, StoppedStaysStoppedAndFramesCountFromTheFirst) {
    Animation a{.count = 3, .looped = false, .speed = 1.0, .position = 1.0, .first = 4};
    a.advance(5);
    EXPECT_EQ(a.frame(), 6);
    a.advance(1);
    a.advance(-3);
    EXPECT_EQ(a.frame(), 6);
    EXPECT_EQ(a.speed, 0.0);
}

} // namespace
} // namespace tessarin::platform
