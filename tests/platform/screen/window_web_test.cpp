// The browser's windows: pictures on one canvas. The window shown last gets the canvas's events
// and the keyboard focus; hiding it hands both back to the one below; a dialog lies centred
// over the window below it. Under node there is no page: the scale is the smallest.

#include "platform/screen/window.h"
#include "tests/platform/support/offscreen_video.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tessarin::platform {
namespace {

class WebWindowTest : public testing::OffscreenVideo {
protected:
    // Every event waiting, in order.
    static std::vector<SDL_Event> drain() {
        std::vector<SDL_Event> events;
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) {
            events.push_back(event);
        }
        return events;
    }

    // A key as the canvas reports it.
    static Uint32 key_goes_to(const Window& any) {
        drain();
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = SDL_GetWindowID(any.handle());
        key.key.keysym.scancode = SDL_SCANCODE_LEFT;
        SDL_PushEvent(&key);
        for (const SDL_Event& event : drain()) {
            if (event.type == SDL_KEYDOWN) {
                return event.key.windowID;
            }
        }
        return 0;
    }

    static bool got(const std::vector<SDL_Event>& events, Uint32 window, SDL_WindowEventID what) {
        for (const SDL_Event& event : events) {
            if (event.type == SDL_WINDOWEVENT && event.window.windowID == window &&
                event.window.event == what) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(WebWindowTest, AllWindowsShareOneCanvasAndTheTopOneGetsItsEvents) {
    Window menu("menu", 64, 48);
    Window game("game", 80, 60);
    EXPECT_EQ(menu.handle(), game.handle());
    EXPECT_NE(menu.id(), game.id());
    EXPECT_EQ(key_goes_to(menu), 0u); // nothing shown yet

    menu.show();
    EXPECT_EQ(key_goes_to(menu), menu.id());
    game.show();
    EXPECT_EQ(key_goes_to(menu), game.id());
    game.hide();
    EXPECT_EQ(key_goes_to(menu), menu.id());
    EXPECT_TRUE(menu.visible());
    EXPECT_FALSE(game.visible());
    EXPECT_TRUE(game.shown_once());
}

// (Whether the focus goes with the canvas is for the page to show: SDL's offscreen driver gives
// no window the keyboard focus.)
TEST_F(WebWindowTest, TheWindowOnTopIsDrawnAnewAtItsSizeAndTheOneBelowComesBack) {
    Window menu("menu", 64, 48);
    Window game("game", 80, 60);
    menu.show();
    drain();
    game.show();
    const std::vector<SDL_Event> events = drain();
    EXPECT_TRUE(got(events, game.id(), SDL_WINDOWEVENT_SHOWN));
    // Drawn anew as a whole: the canvas held the other window's picture.
    EXPECT_TRUE(got(events, game.id(), SDL_WINDOWEVENT_SIZE_CHANGED));
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(game.handle(), &w, &h);
    EXPECT_EQ(w, 80 * game.scale());
    EXPECT_EQ(h, 60 * game.scale());

    game.hide();
    const std::vector<SDL_Event> back = drain();
    EXPECT_TRUE(got(back, game.id(), SDL_WINDOWEVENT_HIDDEN));
    EXPECT_TRUE(got(back, menu.id(), SDL_WINDOWEVENT_SIZE_CHANGED));
    SDL_GetWindowSize(menu.handle(), &w, &h);
    EXPECT_EQ(w, 64 * menu.scale());
    EXPECT_EQ(h, 48 * menu.scale());
}

TEST_F(WebWindowTest, ADialogLiesCentredOverTheWindowBelowAndMapsClicksBack) {
    Window game("game", 80, 60);
    Window box("box", 40, 20, nullptr, WindowFrame::desktop);
    game.show();
    box.show();
    EXPECT_EQ(key_goes_to(game), box.id());
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(box.handle(), &w, &h);
    EXPECT_EQ(w, 80 * game.scale()); // the canvas keeps the game's size
    const Placement placement = box.placement();
    EXPECT_EQ(placement.origin.x, (w - 40 * placement.scale) / 2);
    EXPECT_EQ(placement.origin.y, (h - 20 * placement.scale) / 2);
    const SDL_Point corner = box.to_picture({placement.origin.x, placement.origin.y});
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
    box.hide();
    EXPECT_EQ(key_goes_to(game), game.id());
}

TEST_F(WebWindowTest, TheCanvasOutlivesEveryWindowButTheLast) {
    auto first = std::make_unique<Window>("first", 64, 48);
    {
        Window second("second", 80, 60);
        second.show();
    }
    ASSERT_NE(first->handle(), nullptr);
    first->show();
    EXPECT_EQ(key_goes_to(*first), first->id());
}

} // namespace
} // namespace tessarin::platform
