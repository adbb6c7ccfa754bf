#pragma once

// A seat kept for coming back to it after the program or the page started again (a reload, a
// restart after a crash): the room, the seat's resume token (a secret: kept where only the
// player can read it, never logged or shown) and what the session needs to go on where it
// was. Where it is kept is the program's own affair (a file in the user's state folder, the
// page's storage): the session only tells a SeatKeeper when the seat changed and when it is
// over.

#include <optional>
#include <string>
#include <string_view>

namespace tessarin::online {

struct KeptSeat {
    std::string server; // the server as the player gave it (filled in by the keeper)
    std::string room;   // the room token of the invite
    std::string code;   // the short code the friend joined with, if any
    int player = 1;
    std::string resume; // the seat's resume token
    std::string name;   // the name the player chose, empty before
    bool operator==(const KeptSeat&) const = default;
};

// One line per field ("room=..."), as the keepers store it; read back only when every field
// is well-formed (tokens, code, player, name as the protocol takes them).
std::string kept_seat_text(const KeptSeat& seat);
std::optional<KeptSeat> read_kept_seat(std::string_view text);

class SeatKeeper {
public:
    virtual ~SeatKeeper() = default;
    // The seat as it is now (taken, resumed, named): kept, replacing what was kept before.
    virtual void keep(const KeptSeat& seat) = 0;
    // The seat is over (the room closed, the player left, the server knows it no longer): what
    // keep() kept goes.
    virtual void forget() = 0;
    // The seat went on in another window or tab of this player: this one stops keeping it,
    // leaving what the other one keeps.
    virtual void let_go() = 0;
};

} // namespace tessarin::online
