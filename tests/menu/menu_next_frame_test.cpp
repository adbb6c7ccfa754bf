// The menu ticks slowly (its caret's blink is all that changes by itself), but an event that
// changes it shows in the presenter's next frame, not at the next slow tick; one that changes
// nothing leaves the pace alone. On a fake clock and scripted events, in no real time.

#include "menu/menu.h"
#include "platform/loop/application.h"
#include "tests/platform/support/fake_clock.h"
#include "tests/platform/support/offscreen_video.h"
#include "tests/platform/support/scripted_events.h"

#include <SDL.h>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tessarin::menu {
namespace {

using namespace std::chrono_literals;
using platform::Clock;

constexpr auto kMenuTick = 25ms;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A checksum of what the window shows.
std::uint64_t shown(platform::Window& window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window.handle());
    std::uint64_t sum = 1469598103934665603u;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w * surface->format->BytesPerPixel; ++x) {
            sum = (sum ^ row[x]) * 1099511628211u;
        }
    }
    return sum;
}

SDL_Event mouse(Uint32 type, Uint32 window, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = window;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

struct Case {
    const char* name;
    SDL_Point click; // in the menu's pixels (the window is at scale 1)
    bool changes_the_menu;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class MenuNextFrame : public platform::testing::OffscreenVideo,
                      public ::testing::WithParamInterface<Case> {
protected:
    // What the window showed after each tick, and when.
    struct Frame {
        Clock::duration at;
        std::uint64_t picture;
    };

    MenuNextFrame() {
        app.set_activity(platform::Activity::always_active);
        MenuSettings settings;
        settings.title_picture = std::filesystem::path(TESSARIN_PICTURE_DIR) / "title.bmp";
        settings.clock = &clock;
        menu = std::make_unique<TForm2>(app, settings);
        menu->FormCreate();
        menu->show();
        app.set_tick(
            [this](const platform::TickInfo&) {
                menu->idle(
                    std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start));
                frames.push_back({clock.now() - start, shown(menu->window())});
                if (clock.now() - start >= 150ms) {
                    app.terminate();
                }
            },
            kMenuTick);
    }

    std::string listing() const {
        std::ostringstream out;
        for (const Frame& f : frames) {
            out << "  " << ms(f.at) << " ms: picture " << std::hex << f.picture << std::dec << "\n";
        }
        return out.str();
    }

    platform::testing::FakeClock clock;
    Clock::time_point start = clock.now();
    platform::testing::ScriptedEvents events{clock};
    platform::Application app{"Tessarin", events, clock};
    std::unique_ptr<TForm2> menu;
    std::vector<Frame> frames;
};

TEST_P(MenuNextFrame, AChangeShowsInTheNextFrameAndNothingElseHurriesTheTick) {
    const Case c = GetParam();
    // Between two ticks, with more than a refresh period to the next one.
    const Clock::duration event_at = 2 * kMenuTick + 2ms;
    const Uint32 id = menu->window().id();
    events.at(event_at, mouse(SDL_MOUSEBUTTONDOWN, id, c.click.x, c.click.y));
    events.at(event_at, mouse(SDL_MOUSEBUTTONUP, id, c.click.x, c.click.y));
    app.run();

    std::size_t next = 0;
    while (next < frames.size() && frames[next].at < event_at) {
        ++next;
    }
    ASSERT_GT(next, 0u) << "no tick before the click\n" << listing();
    ASSERT_LT(next, frames.size()) << "no tick after the click\n" << listing();
    const Frame& before = frames[next - 1];
    const Frame& after = frames[next];
    if (c.changes_the_menu) {
        EXPECT_NE(after.picture, before.picture)
            << "the first tick after the click did not show it\n"
            << listing();
        // The next slot is less than a refresh period away; the menu's next tick would come
        // later than that.
        EXPECT_LT(after.at, before.at + kMenuTick)
            << "the change showed " << ms(after.at - event_at)
            << " ms after the click, at the menu's next tick: it waited for the tick instead of "
               "the next frame\n"
            << listing();
    } else {
        EXPECT_EQ(after.picture, before.picture) << listing();
        EXPECT_EQ(after.at, before.at + kMenuTick)
            << "a click that changes nothing brought the tick forward\n"
            << listing();
    }
}

INSTANTIATE_TEST_SUITE_P(Clicks, MenuNextFrame,
                         ::testing::Values(Case{"OnOnePlayer", {320, 264}, true},
                                           Case{"OnNothing", {20, 20}, false}),
                         [](const ::testing::TestParamInfo<Case>& each) {
                             return std::string(each.param.name);
                         });

} // namespace
} // namespace tessarin::menu
