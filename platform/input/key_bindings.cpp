#include "platform/input/key_bindings.h"

#include <array>

namespace tessarin::platform {
namespace {

constexpr KeyBinding letter(std::size_t state, SDL_Keycode key, SDL_Scancode usual_place) {
    return KeyBinding{state, key, usual_place};
}

constexpr KeyBinding place(std::size_t state, SDL_Scancode scancode) {
    return KeyBinding{state, SDLK_UNKNOWN, scancode};
}

constexpr std::size_t up = InputStates::up_index;
constexpr std::size_t down = InputStates::down_index;
constexpr std::size_t left = InputStates::left_index;
constexpr std::size_t right = InputStates::right_index;
constexpr std::size_t button1 = InputStates::button_index(1);
constexpr std::size_t button2 = InputStates::button_index(2);
constexpr std::size_t button9 = InputStates::button_index(9);

constexpr std::array bindings{
    letter(up, SDLK_k, SDL_SCANCODE_K),
    place(up, SDL_SCANCODE_UP),
    place(up, SDL_SCANCODE_KP_8),
    letter(down, SDLK_j, SDL_SCANCODE_J),
    place(down, SDL_SCANCODE_DOWN),
    place(down, SDL_SCANCODE_KP_2),
    letter(left, SDLK_h, SDL_SCANCODE_H),
    place(left, SDL_SCANCODE_LEFT),
    place(left, SDL_SCANCODE_KP_4),
    letter(right, SDLK_l, SDL_SCANCODE_L),
    place(right, SDL_SCANCODE_RIGHT),
    place(right, SDL_SCANCODE_KP_6),
    place(button1, SDL_SCANCODE_RETURN),
    place(button1, SDL_SCANCODE_KP_ENTER),
    letter(button2, SDLK_x, SDL_SCANCODE_X),
    place(button2, SDL_SCANCODE_RETURN),
    place(button2, SDL_SCANCODE_KP_ENTER),
    place(button9, SDL_SCANCODE_F2),
};

} // namespace

std::span<const KeyBinding> key_bindings() {
    return bindings;
}

InputStates keyboard_states(const KeyboardSource& keyboard) {
    InputStates states;
    for (const KeyBinding& binding : bindings) {
        SDL_Scancode scancode = binding.position;
        if (binding.letter != SDLK_UNKNOWN) {
            const SDL_Scancode typed_by = keyboard.scancode_of(binding.letter);
            if (typed_by != SDL_SCANCODE_UNKNOWN) {
                scancode = typed_by;
            }
        }
        if (keyboard.down(scancode)) {
            states.set(binding.state);
        }
    }
    return states;
}

} // namespace tessarin::platform
