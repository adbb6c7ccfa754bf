#pragma once

#include "platform/input/sources.h"

#include <map>
#include <set>

namespace tessarin::test {

// Keys held by the test; letters typed by their usual (QWERTY) keys unless `layout` says other.
class FakeKeyboard : public platform::KeyboardSource {
public:
    std::set<SDL_Scancode> held;
    std::map<SDL_Keycode, SDL_Scancode> layout;

    bool down(SDL_Scancode scancode) const override { return held.count(scancode) != 0; }
    SDL_Scancode scancode_of(SDL_Keycode key) const override {
        if (const auto found = layout.find(key); found != layout.end()) {
            return found->second;
        }
        if (key >= SDLK_a && key <= SDLK_z) {
            return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - SDLK_a));
        }
        return SDL_SCANCODE_UNKNOWN;
    }
};

class FakeFocus : public platform::FocusSource {
public:
    bool focused = true;
    bool has_focus() const override { return focused; }
};

} // namespace tessarin::test
