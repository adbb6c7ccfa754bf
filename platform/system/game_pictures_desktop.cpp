#include "platform/system/game_pictures.h"

// The desktop's picture set is installed with the program.

namespace tessarin::platform {

bool game_pictures_come_apart() {
    return false;
}

void ask_for_game_pictures() {}

} // namespace tessarin::platform
