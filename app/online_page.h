#pragma once

// Where online play meets what surrounds the program: how the player asked for it (in the
// browser, the page's address), and where the invite is shown (in the browser, the page's own
// panel with Copy and Share; on the desktop, the program's own screen).

#include <functional>
#include <optional>
#include <string>

namespace tessarin::app {

struct OnlineRequest {
    enum class Kind {
        create,
        join,
        resume, // the seat the page kept (reloaded, restored): that alone
    };
    Kind kind = Kind::create;
    std::string server; // tessarin-server as parse_server reads it: host:port or wss://host:port
    std::string invite; // for join: the invite link or the short code as given; for resume
                        // the room's token
};

// What the page's address asks for (#online: a new room; #join=<token>: that room), with the
// server that served the page; the request is taken (the address forgets it). Nothing on the
// desktop, where the command line asks.
std::optional<OnlineRequest> take_page_online_request();

// The invite link for a room token: the page's own address with #join=<token> in the browser;
// empty on the desktop (the program makes it from the server's address).
std::string page_invite_link(const std::string& room_token);

// Shows the invite beside the game (link, short code, Copy, Share) and returns true, or
// returns false where the program shows it itself. Hidden again by hide_invite().
bool show_invite(const std::string& link, const std::string& code);
void hide_invite();

// In the browser, a page that starts without asking for online play whose tab kept a seat
// (reloaded, or restored by the browser, in the middle of a game) goes back into it: the
// request for that (online_seat_keeper.h). Nothing on the desktop, where the command line
// asks.
std::optional<OnlineRequest> kept_online_request();

// Where the program can stop under it at any moment (the browser's tab closed, reloaded, left
// for another page, or kept frozen in the browser's cache to be shown again), `goes` is called
// then, each time; an empty function forgets it. Nothing on the desktop, where the program
// ends through its loop.
void when_page_goes(std::function<void()> goes);

} // namespace tessarin::app
