// In the browser the page's address asks for online play (#online, #join=<token>), the server
// is the one that served the page, and the page shows the invite in its own panel beside the
// game (index.html: Module.tessarinShowInvite and tessarinHideInvite). A page that goes (its
// tab closed, reloaded or left) takes the program with it between two frames, or keeps it
// frozen in the browser's cache: its line is closed from the page's pagehide, at once, without
// leaving, so that the friend is told of the lost line and the seat waits for the page to come
// back (online_seat_keeper_web.cpp).

#include "app/online_page.h"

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

} // namespace tessarin::app

extern "C" EMSCRIPTEN_KEEPALIVE void tessarin_page_goes() {
    // Each time: a page that came back from the browser's cache may go again.
    if (const std::function<void()>& goes = tessarin::app::page_going()) {
        goes();
    }
}
