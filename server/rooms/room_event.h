#pragma once

// The history of a room as events, one for every change (the deal, the friend's join, a name,
// a connection lost or back, an applied move, the close), each numbered from 1 in the order
// they happened. Applied in order to a fresh room (Room::apply), they rebuild it exactly: the
// state, the move number, the seats and their pace. A move that ended a game carries the next
// deal, so that a room rebuilt from its events never draws from a random source.
//
// As text, one line: the event's number and kind, its own fields, then the protocol messages
// it carries (online/protocol/codec.h), each after "; ":
//
//   e=1 open; state n=0 b=<64 cells> c= r= t=1 p1=0 p2=0 lv= sp= gw= vl=
//   e=2 join
//   e=3 name p=<1|2>; name n=<name>
//   e=4 lost p=<1|2> at=<ms>
//   e=5 back p=<1|2>
//   e=6 move p=<1|2> at=<ms>; move n=<move number> m=<L|R|U|D|T>[; state ...the next deal]
//   e=7 close why=left|timeout|shutdown
//
// Parsing is strict: every accepted line is exactly what event_text() makes of its event.

#include "online/protocol/messages.h"
#include "server/rooms/pace.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin::server {

enum class EventKind { open, join, name, lost, back, move, close };

struct RoomEvent {
    std::int64_t number = 0; // the event's place in the room's history, from 1
    EventKind kind = EventKind::open;
    int player = 0;                                      // name, lost, back, move
    std::string name;                                    // name
    Millis at{0};                                        // lost, move: the time the room was given
    online::MoveRequest move;                            // move: its number and step
    std::optional<online::FullState> deal;               // open; a move that ended a game
    online::CloseReason why = online::CloseReason::none; // close

    bool operator==(const RoomEvent&) const = default;
};

std::string event_text(const RoomEvent& event);
// The event a line holds; nothing when the line is not one that event_text() makes (also a
// line cut short).
std::optional<RoomEvent> parse_event(std::string_view text);

} // namespace tessarin::server
