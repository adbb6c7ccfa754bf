// The joystick pulled out in the middle of a game and plugged in again, with the game screen
// itself in this process: SDL's virtual joystick stands in for the device, a private X server
// gives the window the keyboard focus (without it the game reads no input at all) and real key
// presses through xdotool.

#include "game/game_screen.h"
#include "platform/draw/picture_set.h"
#include "platform/loop/application.h"
#include "platform/loop/sdl_init.h"
#include "platform/text/font.h"
#include "rules/random_source.h"
#include "tests/e2e/harness.h"

#include <SDL.h>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace tessarin::e2e {
namespace {

// A move sets a cool-down of 15 ticks; this many ticks without a move mean nothing is held.
constexpr int kQuietTicks = 40;

class JoystickMidGame : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("DISPLAY", x.display().c_str(), 1);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        sdl.emplace(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
        if (SDL_NumJoysticks() != 0) {
            GTEST_SKIP() << "a real joystick is attached";
        }
        pictures.emplace(TESSARIN_PICTURE_DIR);
        application.emplace("Tessarin");
        form.emplace(*application, *pictures, fonts, zufall, "Tessarin", nullptr);
        form->FormCreate();
        form->Show();
        form->spieler_setzen(2, "Eins", "Zwei"); // player 1 steers along the row
        ASSERT_TRUE(ticks_until([&] { return SDL_GetKeyboardFocus() == form->window().handle(); }))
            << "the game screen did not get the keyboard focus";
    }

    void TearDown() override {
        detach();
        x.key_up("Right");
        x.key_up("Left");
    }

    // One pass of the program's loop: pending events, then the frame step.
    void tick() {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            form->handle_application_event(event);
        }
        form->DXTimer1Timer();
    }

    bool ticks_until(const std::function<bool()>& done, int max_ticks = 300) {
        for (int i = 0; i < max_ticks; ++i) {
            tick();
            if (done()) {
                return true;
            }
        }
        return false;
    }

    int spalte() const { return form->state().spalte; }

    // The column the pointer reaches from `c` going left along its row, over empty cells.
    int left_of(int c) const {
        const auto& state = form->state();
        do {
            c = c == 1 ? 8 : c - 1;
        } while (state.feld(c, state.zeile) == 0);
        return c;
    }

    // True when the pointer stays put for kQuietTicks ticks.
    bool stays() {
        const int at = spalte();
        return !ticks_until([&] { return spalte() != at; }, kQuietTicks);
    }

    bool moves() {
        const int at = spalte();
        return ticks_until([&] { return spalte() != at; });
    }

    void attach() {
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 32, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        stick = SDL_JoystickOpen(device);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
    }

    void detach() {
        if (stick != nullptr) {
            SDL_JoystickClose(stick);
            stick = nullptr;
        }
        if (device >= 0) {
            SDL_JoystickDetachVirtual(device);
            device = -1;
        }
    }

    // The stick along X, in per cent of its travel.
    void push_x(int percent) {
        SDL_JoystickSetVirtualAxis(stick, 0, static_cast<Sint16>(percent * 32767 / 100));
    }

    XServer x;
    std::optional<platform::SdlSubsystems> sdl;
    std::optional<platform::PictureSet> pictures;
    platform::FontCache fonts;
    rules::SeededRandom zufall{20261215};
    std::optional<platform::Application> application;
    std::optional<game::TForm1> form;
    int device = -1;
    SDL_Joystick* stick = nullptr;
};

TEST_F(JoystickMidGame, PulledOutWhileHeldAndPluggedInAgain) {
    // Keys before any joystick.
    x.key_down("Right");
    EXPECT_TRUE(moves()) << "the cursor key does not move the pointer";
    x.key_up("Right");
    EXPECT_TRUE(stays());

    // Plugged in during the game: the stick steers.
    attach();
    push_x(100);
    EXPECT_TRUE(moves()) << "the joystick plugged in during the game does not steer";
    push_x(0);
    EXPECT_TRUE(stays());

    // Pulled out while both the stick and a key are held: no error, the key goes on moving
    // the pointer, and once the key is released nothing is held any more.
    push_x(100);
    x.key_down("Right");
    ASSERT_TRUE(moves());
    detach();
    EXPECT_NO_THROW({
        EXPECT_TRUE(moves()) << "the held key stopped when the joystick went";
        EXPECT_TRUE(moves());
    });
    x.key_up("Right");
    EXPECT_NO_THROW(EXPECT_TRUE(stays()) << "the pulled-out stick still steers");
    x.key_down("Left");
    EXPECT_TRUE(moves()) << "the keys no longer work after the joystick went";
    x.key_up("Left");
    EXPECT_TRUE(stays());

    // Plugged in again: the stick and its first button work as before.
    attach();
    push_x(-100);
    const int before = spalte();
    ASSERT_TRUE(moves()) << "the joystick plugged in again does not steer";
    EXPECT_EQ(spalte(), left_of(before)) << "pushed left, the pointer goes left";
    push_x(0);
    EXPECT_TRUE(stays());
    SDL_JoystickSetVirtualButton(stick, 0, SDL_PRESSED);
    EXPECT_TRUE(ticks_until([&] { return form->state().am_zug == 2; }))
        << "the first joystick button does not take the stone";
    SDL_JoystickSetVirtualButton(stick, 0, SDL_RELEASED);
    EXPECT_NE(form->state().punkte1, 0);
}

} // namespace
} // namespace tessarin::e2e
