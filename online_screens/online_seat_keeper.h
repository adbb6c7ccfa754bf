#pragma once

// Where online play keeps its seat, so that a player whose program or page started again (a
// crash, a reload, a tab the browser restored, the link opened again) goes back into it while
// the server still holds it. Each system its own way:
// - the desktop program: a file in the user's state folder (platform/system/state_file.h),
//   one for the seat of the player who invited and one for the friend's, each held by one
//   program at a time; `--online` again on the same server, or `--join` with the same link or
//   code, resumes it;
// - the page: the tab's session storage (a reload, a restored tab), and for the friend's seat
//   also the site's local storage under the room's token (the same link opened again in
//   another tab of this browser).
// The resume token in them is a secret: stored only there, never printed or logged.

#include "online/client/session.h"
#include "online_screens/online_page.h"

#include <memory>
#include <optional>

namespace tessarin::app {

struct KeptPlace {
    std::unique_ptr<online::SeatKeeper> keeper; // null: the seat is kept nowhere
    online::SeatKeeping keeping;                // what the session gets (its keeper is the above)
};

// The keeper for `request` and the seat kept for it, if any. `join` is the room the request
// joins (its token or its code), none for a new room.
KeptPlace keep_seat_for(const OnlineRequest& request, const std::optional<online::Join>& join);

} // namespace tessarin::app
