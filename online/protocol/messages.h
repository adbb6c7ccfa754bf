#pragma once

// The messages of online play, one WebSocket text frame each, at most kMaxMessageBytes.
// A client first says hello with its protocol version, then creates a room, joins one (by the
// room token from the invite link or by the short code) or resumes its seat after a lost
// connection. The server is the authority: it answers every move with what changed and a
// digest of the state after it, or refuses it and sends the full state.

#include <cstdint>
#include <string>
#include <variant>

namespace tessarin::online {

inline constexpr int kProtocolVersion = 1;
inline constexpr std::size_t kMaxMessageBytes = 1024;
// The close code of a seat's line when the seat was resumed on another connection (the same
// player's program opened again, or the link opened in another tab): that line's program
// stops, rather than resume the seat back.
inline constexpr int kCloseSeatTakenElsewhere = 4001;

// One step of the player to move: along their own line (player 1 a row: left/right,
// player 2 a column: up/down), or taking the stone under the pointer.
enum class Move : char { left = 'L', right = 'R', up = 'U', down = 'D', take = 'T' };

enum class RoomPhase { waiting, playing, away, closed };

// Why a room closed (none while it is open).
enum class CloseReason { none, left, timeout, shutdown };

// Why the server refused a move; the full state follows.
enum class Refusal { not_playing, turn, line, stale, pace, rules };

// Why the server refused a request; the connection closes after it.
enum class ErrorCode { version, no_room, room_full, throttled, order, busy };

// Client to server.
struct Hello {
    int version = kProtocolVersion;
    bool operator==(const Hello&) const = default;
};
struct Create {
    bool operator==(const Create&) const = default;
};
struct Join {
    std::string token; // the room token of the link, or
    std::string code;  // the short code read aloud (exactly one of them is set)
    bool operator==(const Join&) const = default;
};
struct Resume {
    std::string token; // the resume token the seat came with
    bool operator==(const Resume&) const = default;
};
struct SetName {
    std::string name;
    bool operator==(const SetName&) const = default;
};
struct MoveRequest {
    std::int64_t number = 0; // the move number the room will have after this move
    Move move = Move::take;
    bool operator==(const MoveRequest&) const = default;
};
struct SyncRequest { // a client whose digest disagreed asks for the full state
    bool operator==(const SyncRequest&) const = default;
};
struct Leave {
    bool operator==(const Leave&) const = default;
};

// Both ways.
struct Ping {
    std::int64_t stamp = 0;
    bool operator==(const Ping&) const = default;
};
struct Pong {
    std::int64_t stamp = 0;
    bool operator==(const Pong&) const = default;
};

// Server to client.
struct Seat {
    int player = 1;         // 1 plays the rows, 2 the columns
    std::string room_token; // for the invite link
    std::string code;       // for reading aloud; empty once the room is full
    std::string resume_token;
    bool operator==(const Seat&) const = default;
};
struct Names {
    std::string first;
    std::string second;
    bool operator==(const Names&) const = default;
};
// The whole game: after joining, resuming, a refused move, a sync request and a new deal.
struct FullState {
    std::int64_t number = 0; // moves applied in the room so far
    std::string board;       // 64 cells, column by column, see board_text()
    int spalte = 1;
    int zeile = 1;
    int am_zug = 1;
    int punkte1 = 0;
    int punkte2 = 0;
    int level = 1;
    int spiel = 1;
    int gewonnen = 0;
    int verloren = 0;
    bool operator==(const FullState&) const = default;
};
// One applied move that did not end a game: the pointer, the turn and the scores after it
// (a take empties the pointer's cell), and the digest of the whole state after it.
struct Delta {
    std::int64_t number = 0;
    Move move = Move::take;
    int spalte = 1;
    int zeile = 1;
    int am_zug = 1;
    int punkte1 = 0;
    int punkte2 = 0;
    std::uint64_t digest = 0;
    bool operator==(const Delta&) const = default;
};
struct Refused {
    std::int64_t number = 0;
    Refusal why = Refusal::rules;
    bool operator==(const Refused&) const = default;
};
struct RoomStatus {
    RoomPhase phase = RoomPhase::waiting;
    int away = 0; // the player whose connection is lost while away, else 0
    CloseReason why = CloseReason::none;
    bool operator==(const RoomStatus&) const = default;
};
struct Error {
    ErrorCode why = ErrorCode::order;
    int version = kProtocolVersion; // the server's protocol version
    bool operator==(const Error&) const = default;
};

using Message = std::variant<Hello, Create, Join, Resume, SetName, MoveRequest, SyncRequest, Leave,
                             Ping, Pong, Seat, Names, FullState, Delta, Refused, RoomStatus, Error>;

// Whether a client may send this kind, and whether the server may (hello, ping and pong go
// both ways).
bool from_client(const Message& message);
bool from_server(const Message& message);

} // namespace tessarin::online
