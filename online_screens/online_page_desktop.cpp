// On the desktop the command line asks for online play and the program shows the invite on
// its own screen.

#include "online_screens/online_page.h"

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

void when_page_leaves(std::function<void()>) {}

void show_play_status(const PlayStatus&) {}

bool show_page_screen(const PageScreen&) {
    return false;
}

PageAction take_page_action() {
    return {};
}

void while_page_hidden(std::function<void()>) {}

void tell_page_game_shown(bool) {}

} // namespace tessarin::app
