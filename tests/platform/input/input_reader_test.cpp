#include "platform/input/input_reader.h"
#include "platform/input/joystick.h"
#include "platform/input/key_bindings.h"
#include "tests/platform/input/input_fakes.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace tessarin::platform {
namespace {

using test::FakeFocus;
using test::FakeKeyboard;

constexpr std::size_t up = InputStates::up_index;
constexpr std::size_t down = InputStates::down_index;
constexpr std::size_t left = InputStates::left_index;
constexpr std::size_t right = InputStates::right_index;
constexpr std::size_t button1 = InputStates::button_index(1);
constexpr std::size_t button2 = InputStates::button_index(2);
constexpr std::size_t button9 = InputStates::button_index(9);

std::set<std::size_t> held(const InputStates& states) {
    std::set<std::size_t> result;
    for (std::size_t i = 0; i < InputStates::count; ++i) {
        if (states.held(i)) {
            result.insert(i);
        }
    }
    return result;
}

TEST(KeyBindingsTest, KeysGiveTheirStates) {
    struct Case {
        std::vector<SDL_Scancode> keys;
        std::set<std::size_t> states;
    };
    const Case cases[] = {
        {{SDL_SCANCODE_K}, {up}},
        {{SDL_SCANCODE_UP}, {up}},
        {{SDL_SCANCODE_KP_8}, {up}},
        {{SDL_SCANCODE_J}, {down}},
        {{SDL_SCANCODE_DOWN}, {down}},
        {{SDL_SCANCODE_KP_2}, {down}},
        {{SDL_SCANCODE_H}, {left}},
        {{SDL_SCANCODE_LEFT}, {left}},
        {{SDL_SCANCODE_KP_4}, {left}},
        {{SDL_SCANCODE_L}, {right}},
        {{SDL_SCANCODE_RIGHT}, {right}},
        {{SDL_SCANCODE_KP_6}, {right}},
        {{SDL_SCANCODE_RETURN}, {button1, button2}},
        {{SDL_SCANCODE_KP_ENTER}, {button1, button2}},
        {{SDL_SCANCODE_X}, {button2}},
        {{SDL_SCANCODE_F2}, {button9}},
        {{SDL_SCANCODE_RIGHT, SDL_SCANCODE_L}, {right}},
        {{SDL_SCANCODE_K, SDL_SCANCODE_J, SDL_SCANCODE_RETURN}, {up, down, button1, button2}},
        {{SDL_SCANCODE_A, SDL_SCANCODE_SPACE, SDL_SCANCODE_KP_5, SDL_SCANCODE_F1,
          SDL_SCANCODE_RETURN2, SDL_SCANCODE_8},
         {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        FakeKeyboard keyboard;
        keyboard.held.insert(c.keys.begin(), c.keys.end());
        std::string keys;
        for (const SDL_Scancode key : c.keys) {
            keys += std::string(SDL_GetScancodeName(key)) + " ";
        }
        EXPECT_EQ(held(keyboard_states(keyboard)), c.states) << keys;
    }
}

// Letters count by the key that types them in the current layout.
TEST(KeyBindingsTest, LettersFollowTheLayout) {
    FakeKeyboard dvorak;
    dvorak.layout = {{SDLK_k, SDL_SCANCODE_V},
                     {SDLK_j, SDL_SCANCODE_C},
                     {SDLK_h, SDL_SCANCODE_J},
                     {SDLK_l, SDL_SCANCODE_P},
                     {SDLK_x, SDL_SCANCODE_B}};
    dvorak.held = {SDL_SCANCODE_V, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_B};
    EXPECT_EQ(held(keyboard_states(dvorak)), (std::set<std::size_t>{up, left, button2}));
}

TEST(InputReaderTest, LevelsWhileFocusedNothingOtherwise) {
    FakeKeyboard keyboard;
    FakeFocus focus;
    InputReader reader(keyboard, focus);
    EXPECT_TRUE(reader.states().none());

    keyboard.held = {SDL_SCANCODE_RETURN};
    for (int tick = 0; tick < 3; ++tick) {
        reader.update();
        EXPECT_TRUE(reader.states().button(1)) << tick;
    }
    keyboard.held.clear();
    reader.update();
    EXPECT_TRUE(reader.states().none());

    keyboard.held = {SDL_SCANCODE_UP,     SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
                     SDL_SCANCODE_RETURN, SDL_SCANCODE_X,    SDL_SCANCODE_F2};
    focus.focused = false;
    reader.update();
    EXPECT_TRUE(reader.states().none());
    focus.focused = true;
    reader.update();
    EXPECT_EQ(held(reader.states()),
              (std::set<std::size_t>{up, down, left, right, button1, button2, button9}));
}

// Without a window (not created yet, or under a headless driver where no window ever has the
// focus) the game window does not count as focused.
TEST(InputReaderTest, NoWindowIsNeverFocused) {
    EXPECT_FALSE(SdlWindowFocus(nullptr).has_focus());
}

TEST(JoystickTest, AxesScaleWithAHalfWayDeadZone) {
    struct Case {
        Sint16 raw;
        int scaled;
    };
    for (const Case c : {Case{0, 0}, Case{13107, 0}, Case{-13107, 0}, Case{16383, 0},
                         Case{-16384, 0}, Case{19660, 200}, Case{-19660, -200}, Case{32767, 1000},
                         Case{-32768, -1000}, Case{-32767, -1000}}) {
        EXPECT_EQ(scaled_axis(c.raw), c.scaled) << c.raw;
    }
}

// A virtual joystick, as the first one attached: SDL offers these without any device.
class VirtualJoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            GTEST_SKIP() << "no joystick support: " << SDL_GetError();
        }
        if (SDL_NumJoysticks() != 0) {
            GTEST_SKIP() << "a real joystick is attached";
        }
    }
    void TearDown() override {
        detach();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    void attach() {
        device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 32, 0);
        ASSERT_GE(device_, 0) << SDL_GetError();
        stick_ = SDL_JoystickOpen(device_);
        ASSERT_NE(stick_, nullptr) << SDL_GetError();
    }
    void detach() {
        if (stick_ != nullptr) {
            SDL_JoystickClose(stick_);
            stick_ = nullptr;
        }
        if (device_ >= 0) {
            SDL_JoystickDetachVirtual(device_);
            device_ = -1;
        }
    }
    // Pushes the stick to `percent` of its travel along X and Y.
    void push(int x_percent, int y_percent) {
        SDL_JoystickSetVirtualAxis(stick_, 0, static_cast<Sint16>(x_percent * 32767 / 100));
        SDL_JoystickSetVirtualAxis(stick_, 1, static_cast<Sint16>(y_percent * 32767 / 100));
    }
    static void forward_events(InputReader& reader) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            reader.handle_event(event);
        }
    }

    FakeKeyboard keyboard_;
    FakeFocus focus_;
    int device_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

TEST_F(VirtualJoystickTest, StickAndButtonsGiveStatesPastHalfWay) {
    attach();
    InputReader reader(keyboard_, focus_);
    ASSERT_TRUE(reader.joystick_open());
    struct Case {
        int x, y;
        std::set<std::size_t> states;
    };
    const Case cases[] = {
        {-40, 0, {}},    {-60, 0, {left}}, {60, 0, {right}},          {0, -60, {up}},
        {0, 60, {down}}, {40, -40, {}},    {-100, 100, {left, down}}, {100, -100, {right, up}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        push(c.x, c.y);
        reader.update();
        EXPECT_EQ(held(reader.states()), c.states) << c.x << "% " << c.y << "%";
    }
    push(0, 0);
    SDL_JoystickSetVirtualAxis(stick_, 2, 32767); // the Z axis sets nothing
    SDL_JoystickSetVirtualButton(stick_, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(stick_, 31, SDL_PRESSED);
    reader.update();
    EXPECT_EQ(held(reader.states()),
              (std::set<std::size_t>{button1, InputStates::button_index(32)}));
    SDL_JoystickSetVirtualButton(stick_, 0, SDL_RELEASED);
    SDL_JoystickSetVirtualButton(stick_, 31, SDL_RELEASED);
    reader.update();
    EXPECT_TRUE(reader.states().none());
}

TEST_F(VirtualJoystickTest, UnionWithTheKeyboardAndNothingWithoutFocus) {
    attach();
    InputReader reader(keyboard_, focus_);
    push(-60, 0);
    SDL_JoystickSetVirtualButton(stick_, 0, SDL_PRESSED);
    keyboard_.held = {SDL_SCANCODE_L, SDL_SCANCODE_RETURN};
    reader.update();
    EXPECT_EQ(held(reader.states()), (std::set<std::size_t>{left, right, button1, button2}));

    focus_.focused = false;
    reader.update();
    EXPECT_TRUE(reader.states().none());
}

TEST_F(VirtualJoystickTest, PicksUpAndDropsAJoystickWhileRunning) {
    InputReader reader(keyboard_, focus_);
    EXPECT_FALSE(reader.joystick_open());
    reader.update();
    EXPECT_TRUE(reader.states().none());

    attach();
    forward_events(reader);
    reader.update(); // the next tick picks the change up
    ASSERT_TRUE(reader.joystick_open());
    push(0, 100);
    reader.update();
    EXPECT_TRUE(reader.states().down());

    detach();
    forward_events(reader);
    reader.update(); // the next tick picks the change up
    EXPECT_FALSE(reader.joystick_open());
    reader.update();
    EXPECT_TRUE(reader.states().none());

    attach(); // and again
    forward_events(reader);
    reader.update(); // the next tick picks the change up
    ASSERT_TRUE(reader.joystick_open());
    push(100, 0);
    reader.update();
    EXPECT_TRUE(reader.states().right());
}

// Removed without its event reaching the reader: the next update drops it quietly.
TEST_F(VirtualJoystickTest, RemovalWithoutItsEventIsNoticed) {
    attach();
    InputReader reader(keyboard_, focus_);
    ASSERT_TRUE(reader.joystick_open());
    detach();
    reader.update();
    EXPECT_TRUE(reader.states().none());
    EXPECT_FALSE(reader.joystick_open());
}

} // namespace
} // namespace tessarin::platform
