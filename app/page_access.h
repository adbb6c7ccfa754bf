#pragma once

// The page around the browser program: its settings panel (clear stones, still pointer) and
// its live region for screen readers. The desktop has neither: the look comes from the command
// line, and nothing is spoken.

#include "game/game_screen.h"
#include "game/look.h"

#include <optional>

namespace tessarin::app {

// The look as the page's switches hold it now; nullopt where there is no page.
std::optional<game::Look> page_look();

// Once a tick: what the game screen said since the last tick goes to the page's live region,
// and its read-outs, when they changed, to the page's keys that read them out.
void tell_page(game::TForm1& screen);

} // namespace tessarin::app
