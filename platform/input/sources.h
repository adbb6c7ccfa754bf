#pragma once

#include <SDL.h>

namespace tessarin::platform {

// The keyboard's current up/down state, behind an interface so tests can set keys.
class KeyboardSource {
public:
    virtual ~KeyboardSource() = default;
    // Whether the key at this position is down.
    virtual bool down(SDL_Scancode scancode) const = 0;
    // The position of the key that types `key` in the current layout (SDL_SCANCODE_UNKNOWN if
    // none does).
    virtual SDL_Scancode scancode_of(SDL_Keycode key) const = 0;
};

// Whether the game window is the one with the keyboard focus.
class FocusSource {
public:
    virtual ~FocusSource() = default;
    virtual bool has_focus() const = 0;
};

// SDL_GetKeyboardState and the current keyboard layout.
class SdlKeyboard final : public KeyboardSource {
public:
    bool down(SDL_Scancode scancode) const override;
    SDL_Scancode scancode_of(SDL_Keycode key) const override;
};

// True while SDL_GetKeyboardFocus() is `window`.
class SdlWindowFocus final : public FocusSource {
public:
    explicit SdlWindowFocus(SDL_Window* window) : window_(window) {}
    bool has_focus() const override;

private:
    SDL_Window* window_;
};

} // namespace tessarin::platform
