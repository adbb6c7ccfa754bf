#include "platform/controls/screen_keyboard.h"

namespace tessarin::platform {

// The desktop's keyboard is always there.
void show_screen_keyboard(bool) {}

} // namespace tessarin::platform
