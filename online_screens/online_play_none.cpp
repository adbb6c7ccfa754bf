// Builds without the online client library.

#include "online_screens/online_play.h"

#include <stdexcept>

namespace tessarin::app {

std::unique_ptr<OnlinePlay> start_online_play(const OnlineRequest&, platform::Application&,
                                              platform::FontCache&, game::TForm1&) {
    throw std::runtime_error("this build of Tessarin cannot play online");
}

} // namespace tessarin::app
