#pragma once

// The page about the game, offered to the player when the start menu opens.

#include <string>

namespace tessarin::platform {

// Offers the page at `url` (an empty address offers none). The desktop opens it in the
// player's browser and throws UrlOpenError when it cannot (the menu shows the error box and
// goes on). In the browser the game's own page is already open: it shows a plain link to the
// page, which the player's own tap opens in a new tab; nothing opens by itself and nothing can
// fail.
void offer_home_page(const std::string& url);

} // namespace tessarin::platform
