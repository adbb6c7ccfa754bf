// In the browser the seat is kept in the tab's session storage, which a reload and a tab the
// browser restores keep; the friend's seat also in the site's local storage under the room's
// token, so that the invite link opened again in another tab of this browser comes back to it
// (another browser, or another profile, has storage of its own and cannot). A storage the
// browser refuses (private modes may) keeps nothing.

#include "online/client/kept_seat.h"
#include "online_screens/online_seat_keeper.h"

#include <cstdlib>
#include <emscripten.h>
#include <string>

namespace tessarin::app {

namespace {

// clang-format off
// The server that served the page, host:port, the port the scheme's own when not given.
EM_JS(char*, kept_seat_server, (), {
    const port = location.port || (location.protocol === "https:" ? "443" : "80");
    return allocateUTF8(location.hostname + ":" + port);
});

// The tab's seat (room empty) or the site's seat for a room; 0 when none.
EM_JS(char*, stored_seat, (const char* room), {
    try {
        const key = UTF8ToString(room);
        const text = key ? localStorage.getItem("tessarin-seat:" + key)
                         : sessionStorage.getItem("tessarin-seat");
        return text === null ? 0 : allocateUTF8(text);
    } catch (e) {
        return 0;
    }
});

EM_JS(void, store_seat, (const char* room, const char* text), {
    try {
        const key = UTF8ToString(room);
        if (key) {
            localStorage.setItem("tessarin-seat:" + key, UTF8ToString(text));
        } else {
            sessionStorage.setItem("tessarin-seat", UTF8ToString(text));
        }
    } catch (e) {
    }
});

// Removes the seat stored there if it is still `text` (another tab may have stored its own).
EM_JS(void, unstore_seat, (const char* room, const char* text), {
    try {
        const key = UTF8ToString(room);
        const storage = key ? localStorage : sessionStorage;
        const name = key ? "tessarin-seat:" + key : "tessarin-seat";
        if (storage.getItem(name) === UTF8ToString(text)) {
            storage.removeItem(name);
        }
    } catch (e) {
    }
});
// clang-format on

std::optional<online::KeptSeat> stored(const std::string& room) {
    char* text = stored_seat(room.c_str());
    if (text == nullptr) {
        return std::nullopt;
    }
    auto seat = online::read_kept_seat(text);
    std::free(text);
    return seat;
}

class PageSeatKeeper final : public online::SeatKeeper {
public:
    void keep(const online::KeptSeat& seat) override {
        const std::string text = online::kept_seat_text(seat);
        if (text == text_) {
            return;
        }
        let_go();
        text_ = text;
        room_ = seat.room;
        store_seat("", text_.c_str());
        if (seat.player == 2) {
            shared_ = true;
            store_seat(room_.c_str(), text_.c_str());
        }
    }
    void forget() override {
        if (shared_) {
            unstore_seat(room_.c_str(), text_.c_str());
        }
        let_go();
    }
    void let_go() override {
        if (!text_.empty()) {
            unstore_seat("", text_.c_str());
        }
        text_.clear();
        shared_ = false;
    }

private:
    std::string text_; // what this tab stored last
    std::string room_;
    bool shared_ = false;
};

} // namespace

std::optional<OnlineRequest> kept_online_request() {
    const auto seat = stored("");
    if (!seat) {
        return std::nullopt;
    }
    OnlineRequest request;
    request.kind = OnlineRequest::Kind::resume;
    char* server = kept_seat_server();
    request.server = server;
    std::free(server);
    request.invite = seat->room;
    return request;
}

KeptPlace keep_seat_for(const OnlineRequest& request, const std::optional<online::Join>& join) {
    KeptPlace place;
    place.keeper = std::make_unique<PageSeatKeeper>();
    place.keeping.keeper = place.keeper.get();
    if (request.kind == OnlineRequest::Kind::resume) {
        place.keeping.resume = stored("");
        place.keeping.only_resume = true;
    } else if (join && !join->token.empty()) {
        if (auto seat = stored(join->token);
            seat && seat->player == 2 && seat->room == join->token) {
            place.keeping.resume = std::move(seat);
        }
    }
    return place;
}

} // namespace tessarin::app
