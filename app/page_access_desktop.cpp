// The desktop program has no page: its look is the command line's, and nothing is spoken.

#include "app/page_access.h"

namespace tessarin::app {

std::optional<game::Look> page_look() {
    return std::nullopt;
}

void tell_page(game::TForm1& screen) {
    screen.take_spoken(); // heard by nobody: kept from growing
}

} // namespace tessarin::app
