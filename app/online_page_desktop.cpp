// On the desktop the command line asks for online play and the program shows the invite on
// its own screen.

#include "app/online_page.h"

namespace tessarin::app {

std::optional<OnlineRequest> take_page_online_request() {
    return std::nullopt;
}

std::string page_invite_link(const std::string&) {
    return {};
}

bool show_invite(const std::string&, const std::string&) {
    return false;
}

void hide_invite() {}

std::optional<OnlineRequest> kept_online_request() {
    return std::nullopt;
}

void when_page_goes(std::function<void()>) {}

} // namespace tessarin::app
