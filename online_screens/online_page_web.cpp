// In the browser the page's address asks for online play (#online, #join=<token>), the server
// is the one that served the page, and the page shows the invite in its own panel beside the
// game (index.html: Module.tessarinShowInvite and tessarinHideInvite). A page that goes (its
// tab closed, reloaded or left) takes the program with it between two frames, or keeps it
// frozen in the browser's cache: its line is closed from the page's pagehide, at once, without
// leaving, so that the friend is told of the lost line and the seat waits for the page to come
// back (online_seat_keeper_web.cpp).

#include "online_screens/online_page.h"

#include <cstdlib>
#include <emscripten.h>
#include <utility>

namespace tessarin::app {

namespace {

// clang-format off
// What the address's fragment asks for: "online", "join=<token>", or "" (also where there is no
// page). It is taken: the address keeps no fragment, so that a reload starts afresh.
EM_JS(char*, take_fragment, (), {
    if (typeof location === "undefined" || typeof history === "undefined") {
        return 0;
    }
    const fragment = location.hash.replace(/^#/, "");
    if (fragment !== "online" && !fragment.startsWith("join=")) {
        return 0;
    }
    history.replaceState(history.state, "", location.pathname + location.search);
    return allocateUTF8(fragment);
});

// The server that served the page, host:port, the port the scheme's own when not given.
EM_JS(char*, page_server, (), {
    const port = location.port || (location.protocol === "https:" ? "443" : "80");
    return allocateUTF8(location.hostname + ":" + port);
});

// The page's address without its fragment.
EM_JS(char*, page_address, (), {
    if (typeof location === "undefined") {
        return 0;
    }
    return allocateUTF8(location.origin + location.pathname + location.search);
});

EM_JS(int, page_shows_invite, (const char* link, const char* code), {
    if (typeof Module["tessarinShowInvite"] !== "function") {
        return 0;
    }
    Module["tessarinShowInvite"](UTF8ToString(link), UTF8ToString(code));
    return 1;
});

EM_JS(void, page_hides_invite, (), {
    if (typeof Module["tessarinHideInvite"] === "function") {
        Module["tessarinHideInvite"]();
    }
});

// The page's own words and controls for online play (index.html: Module.tessarinPlayStatus,
// tessarinOnlineScreen, tessarinTakeOnlineAction, tessarinGameShown).
EM_JS(void, page_play_status, (const char* turn, int own_turn, const char* notice, int side), {
    if (typeof Module["tessarinPlayStatus"] === "function") {
        Module["tessarinPlayStatus"](UTF8ToString(turn), own_turn !== 0, UTF8ToString(notice),
                                     side);
    }
});

EM_JS(int, page_online_screen, (const char* title, const char* text, const char* field,
                                const char* default_name, const char* a, const char* b), {
    if (typeof Module["tessarinOnlineScreen"] !== "function") {
        return 0;
    }
    return Module["tessarinOnlineScreen"]({title: UTF8ToString(title), text: UTF8ToString(text),
                                           field: UTF8ToString(field),
                                           defaultName: UTF8ToString(default_name),
                                           a: UTF8ToString(a), b: UTF8ToString(b)}) ? 1 : 0;
});

// "a" followed by the name field's text, "b", or nothing.
EM_JS(char*, page_online_action, (), {
    if (typeof Module["tessarinTakeOnlineAction"] !== "function") {
        return 0;
    }
    const action = Module["tessarinTakeOnlineAction"]();
    return action ? allocateUTF8(action) : 0;
});

EM_JS(void, page_game_shown, (int shown), {
    if (typeof Module["tessarinGameShown"] === "function") {
        Module["tessarinGameShown"](shown !== 0);
    }
});

// Calls tessarin_page_goes (below) when the page goes; once for the page's life.
EM_JS(void, listen_for_page_going, (), {
    if (typeof window === "undefined") {
        return;
    }
    window.addEventListener("pagehide", function () { Module["_tessarin_page_goes"](); });
});
// clang-format on

std::function<void()>& page_going() {
    static std::function<void()> goes;
    return goes;
}

std::function<void()>& page_leaving() {
    static std::function<void()> leave;
    return leave;
}

std::function<void()>& hidden_poll() {
    static std::function<void()> poll;
    return poll;
}

// A text the page made with malloc, freed here.
std::string taken(char* text) {
    if (text == nullptr) {
        return {};
    }
    std::string copy(text);
    std::free(text);
    return copy;
}

} // namespace

std::optional<OnlineRequest> take_page_online_request() {
    const std::string fragment = taken(take_fragment());
    if (fragment.empty()) {
        return std::nullopt;
    }
    OnlineRequest request;
    request.server = taken(page_server());
    if (fragment != "online") {
        request.kind = OnlineRequest::Kind::join;
        request.invite = fragment.substr(fragment.find('=') + 1);
    }
    return request;
}

std::string page_invite_link(const std::string& room_token) {
    const std::string page = taken(page_address());
    return page.empty() ? std::string() : page + "#join=" + room_token;
}

bool show_invite(const std::string& link, const std::string& code) {
    return page_shows_invite(link.c_str(), code.c_str()) != 0;
}

void hide_invite() {
    page_hides_invite();
}

void when_page_goes(std::function<void()> goes) {
    static const bool listening = (listen_for_page_going(), true);
    (void)listening;
    page_going() = std::move(goes);
}

void when_page_leaves(std::function<void()> leave) {
    page_leaving() = std::move(leave);
}

void show_play_status(const PlayStatus& status) {
    page_play_status(status.turn.c_str(), status.own_turn ? 1 : 0, status.notice.c_str(),
                     status.side);
}

bool show_page_screen(const PageScreen& screen) {
    return page_online_screen(screen.title.c_str(), screen.text.c_str(), screen.field.c_str(),
                              screen.default_name.c_str(), screen.button_a.c_str(),
                              screen.button_b.c_str()) != 0;
}

PageAction take_page_action() {
    const std::string action = taken(page_online_action());
    PageAction taken_action;
    if (action.starts_with("a")) {
        taken_action.kind = PageAction::Kind::button_a;
        taken_action.name = action.substr(1);
    } else if (action == "b") {
        taken_action.kind = PageAction::Kind::button_b;
    }
    return taken_action;
}

void while_page_hidden(std::function<void()> poll) {
    hidden_poll() = std::move(poll);
}

void tell_page_game_shown(bool shown) {
    page_game_shown(shown ? 1 : 0);
}

} // namespace tessarin::app

extern "C" EMSCRIPTEN_KEEPALIVE void tessarin_page_goes() {
    // Each time: a page that came back from the browser's cache may go again.
    if (const std::function<void()>& goes = tessarin::app::page_going()) {
        goes();
    }
}

// The page calls it when its player chose to leave the game for another address.
extern "C" EMSCRIPTEN_KEEPALIVE void tessarin_page_leaves() {
    if (const std::function<void()>& leave = tessarin::app::page_leaving(); leave) {
        leave();
    }
}

// The page calls it now and then while it is hidden and the program's loop paused.
extern "C" EMSCRIPTEN_KEEPALIVE void tessarin_page_hidden_poll() {
    if (const std::function<void()>& poll = tessarin::app::hidden_poll(); poll) {
        poll();
    }
}
