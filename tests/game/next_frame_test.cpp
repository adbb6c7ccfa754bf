// A key that arrives between two frames shows in the next frame, not the one after: the game
// screen asks the loop for its next tick at its presenter's next slot, so the tick reads the
// keys right before the frame is due and presents at once. On a fake clock and scripted
// events: the loop, the pacing and the screen run as in the program, in no real time.

#include "game/game_screen.h"
#include "platform/draw/picture_set.h"
#include "platform/input/sources.h"
#include "platform/loop/application.h"
#include "platform/text/font.h"
#include "rules/random_source.h"
#include "tests/platform/support/fake_clock.h"
#include "tests/platform/support/offscreen_video.h"
#include "tests/platform/support/scripted_events.h"

#include <SDL.h>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessarin::game {
namespace {

using namespace std::chrono_literals;
using platform::Clock;

class HeldKeys final : public platform::KeyboardSource {
public:
    bool down(SDL_Scancode scancode) const override { return held.count(scancode) != 0; }
    SDL_Scancode scancode_of(SDL_Keycode key) const override { return SDL_GetScancodeFromKey(key); }
    std::set<SDL_Scancode> held;
};

class AlwaysFocused final : public platform::FocusSource {
public:
    bool has_focus() const override { return true; }
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

class KeyToFrame : public platform::testing::OffscreenVideo {
protected:
    // What each tick presented: when, and where the pointer stood in that frame.
    struct Present {
        Clock::duration at;
        double zeiger_x;
    };

    KeyToFrame() {
        app.set_activity(platform::Activity::always_active);
        form.FormCreate();
        form.spieler_setzen(2, "Eins", "Zwei");
        form.Show();
        app.set_tick(
            [this](const platform::TickInfo& info) {
                form.timer(info);
                presents.push_back({clock.now() - start, form.board_view().zeiger().x});
                if (clock.now() - start >= stop) {
                    app.terminate();
                }
            },
            1ms);
    }

    // Right goes down at `key_at` (SDL's keyboard state changes when the loop takes the event).
    void press_right_at(Clock::duration key_at) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = form.window().id();
        event.key.keysym.scancode = SDL_SCANCODE_RIGHT;
        event.key.keysym.sym = SDLK_RIGHT;
        events.at(key_at, event, [this] { keys.held.insert(SDL_SCANCODE_RIGHT); });
    }

    std::string listing() const {
        std::ostringstream out;
        for (const Present& p : presents) {
            out << "  " << ms(p.at) << " ms: pointer at x " << p.zeiger_x << "\n";
        }
        return out.str();
    }

    platform::testing::FakeClock clock;
    Clock::time_point start = clock.now();
    platform::testing::ScriptedEvents events{clock};
    platform::Application app{"Tessarin", events, clock};
    HeldKeys keys;
    AlwaysFocused focus;
    rules::SeededRandom zufall{7};
    platform::PictureSet pictures{TESSARIN_PICTURE_DIR};
    platform::FontCache fonts;
    TForm1 form{app,
                pictures,
                fonts,
                zufall,
                "Tessarin",
                nullptr,
                rules::OpponentKind::greedy,
                {&clock, &keys, &focus}};
    std::vector<Present> presents;
    Clock::duration stop = 200ms;
};

// Keys at several points between two slots: early, in the middle and late in a period.
class KeyToNextFrame : public KeyToFrame,
                       public ::testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(KeyToNextFrame, ShowsInTheFirstFrameAfterIt) {
    const Clock::duration key_at = GetParam();
    press_right_at(key_at);
    stop = key_at + 60ms;
    app.run();

    ASSERT_GE(presents.size(), 2u) << listing();
    const double before = presents.front().zeiger_x;
    std::size_t next = 0;
    while (next < presents.size() && presents[next].at < key_at) {
        ASSERT_EQ(presents[next].zeiger_x, before) << "the pointer moved before the key came\n"
                                                   << listing();
        ++next;
    }
    ASSERT_LT(next, presents.size()) << "no frame after the key\n" << listing();
    ASSERT_GT(presents[next].at, key_at) << "the key came on a slot, not between two\n"
                                         << listing();
    EXPECT_NE(presents[next].zeiger_x, before)
        << "the frame at " << ms(presents[next].at) << " ms, the first after the key at "
        << ms(key_at) << " ms, does not show it (the tick read the keys a period early)\n"
        << listing();
}

INSTANTIATE_TEST_SUITE_P(BetweenTwoSlots, KeyToNextFrame, ::testing::Values(101ms, 108ms, 116ms));

} // namespace
} // namespace tessarin::game
