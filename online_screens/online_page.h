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

// In the browser, the player chose to leave the game in progress for another address of the
// page (asked first): `leave` is called then, before the page starts again; an empty function
// forgets it. Nothing on the desktop.
void when_page_leaves(std::function<void()> leave);

// --- The page's own words and controls for online play (touch screens, the tab's title) ---

// What the page shows beside the game while playing online: whose move ("Your move", "Bo's
// move"; empty for none), whether it is the player's own, the notice of a lost line (empty for
// none) and the player's side (1: the rows, 2: the columns; 0 while not playing), for the help
// line under the game.
struct PlayStatus {
    std::string turn;
    bool own_turn = false;
    std::string notice;
    int side = 0;
    bool operator==(const PlayStatus&) const = default;
};
void show_play_status(const PlayStatus& status);

// An online screen other than the board (connecting, the names, the friend left, the end) as
// the page may show it with controls of its own over the game, at finger size on a touch
// screen: the title, the lines under it ('\n' between), the name field's text (empty: no
// field), its default name, and the two buttons' words (empty: none). An empty title hides it.
struct PageScreen {
    std::string title;
    std::string text;
    std::string field;
    std::string default_name;
    std::string button_a;
    std::string button_b;
    bool operator==(const PageScreen&) const = default;
};
// Returns whether the page shows it (then over the program's own drawing); false where the
// program shows its screens itself (the desktop, and a page without a touch screen).
bool show_page_screen(const PageScreen& screen);

// What the player did on the page's screen since the last call: nothing, the first button
// (with the name field's text) or the second.
struct PageAction {
    enum class Kind { none, button_a, button_b };
    Kind kind = Kind::none;
    std::string name;
};
PageAction take_page_action();

// Where the page can be hidden (another tab or app in front) with the program's loop paused,
// `poll` is called now and then meanwhile, so that the line is kept and the page's words
// (show_play_status) follow the friend's moves; an empty function forgets it. Nothing on the
// desktop, whose loop runs on.
void while_page_hidden(std::function<void()> poll);

// Whether the game screen shows a game, so that the page asks before a new address in its bar
// (#join=, #online) ends it. Nothing on the desktop.
void tell_page_game_shown(bool shown);

} // namespace tessarin::app
