#pragma once

#include "platform/input/input_states.h"
#include "platform/input/sources.h"

#include <SDL.h>
#include <cstddef>
#include <span>

namespace tessarin::platform {

// One key bound to a state: either the key that types a letter in the current layout, or a key
// by its position on the keyboard (cursor keys, keypad whatever Num Lock says, Enter, F2).
struct KeyBinding {
    std::size_t state;
    SDL_Keycode letter;    // SDLK_UNKNOWN when bound by position
    SDL_Scancode position; // for a letter: its place when no key in the layout types it
};

// The game's keyboard bindings.
std::span<const KeyBinding> key_bindings();

// The states held on the keyboard right now.
InputStates keyboard_states(const KeyboardSource& keyboard);

} // namespace tessarin::platform
