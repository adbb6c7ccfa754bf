#include "platform/input/sources.h"

namespace tessarin::platform {

bool SdlKeyboard::down(SDL_Scancode scancode) const {
    int length = 0;
    const Uint8* keys = SDL_GetKeyboardState(&length);
    return keys != nullptr && scancode >= 0 && scancode < length && keys[scancode] != 0;
}

SDL_Scancode SdlKeyboard::scancode_of(SDL_Keycode key) const {
    return SDL_GetScancodeFromKey(key);
}

bool SdlWindowFocus::has_focus() const {
    return window_ != nullptr && SDL_GetKeyboardFocus() == window_;
}

} // namespace tessarin::platform
