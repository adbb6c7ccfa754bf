#include "platform/controls/screen_keyboard.h"

#include <emscripten.h>

namespace tessarin::platform {

namespace {

// The page may offer Module.tessarinScreenKeyboard(on); without it (or outside a page) there
// is nothing to show.
// clang-format off
EM_JS(void, tell_the_page_about_the_keyboard, (int on), {
    if (typeof Module !== "undefined" && Module["tessarinScreenKeyboard"]) {
        Module["tessarinScreenKeyboard"](on !== 0);
    }
});
// clang-format on

} // namespace

void show_screen_keyboard(bool on) {
    tell_the_page_about_the_keyboard(on ? 1 : 0);
}

} // namespace tessarin::platform
