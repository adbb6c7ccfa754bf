#pragma once

// Online play in the game screen: the session with the server driven by the game's ticks, and
// its screens over the board (waiting for the friend with the invite, the names, messages).
// Builds without the online client get a stand-in that says so.

#include "online_screens/online_page.h"

#include <memory>

namespace tessarin::platform {
class Application;
class FontCache;
} // namespace tessarin::platform

namespace tessarin::game {
class TForm1;
}

namespace tessarin::app {

class OnlinePlay {
public:
    virtual ~OnlinePlay() = default;
    // After the loop ended: the server is told the player left (if not yet) and the line
    // closes, waiting at most a second.
    virtual void finish() = 0;
};

// Starts the session and puts its screens on the game screen, which must be shown by now.
// Throws std::runtime_error when the request cannot be carried out (a bad server address, no
// online play in this build).
std::unique_ptr<OnlinePlay> start_online_play(const OnlineRequest& request,
                                              platform::Application& application,
                                              platform::FontCache& fonts, game::TForm1& screen);

} // namespace tessarin::app
