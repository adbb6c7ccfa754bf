#pragma once

// The server's network side: rooms over WebSocket and the site over HTTP on one port, on one
// thread, until SIGTERM or SIGINT closes every room (players are told) and it returns.
//
// Limits: a WebSocket message over kMaxMessageBytes (close 1009), not text (1003), not valid
// UTF-8 (1007), malformed (1007), of an unknown kind or one only the server sends (1003), out
// of order or of another protocol version (1002, after an error message), more than
// kFloodMessages within any one second (1008): the connection closes with that code and one
// log line. No more than kMaxMessageBytes of a message is read: a header announcing more
// closes the connection there. Past the caps of the settings (options.h: connections per
// address and in all, rooms, rates of rooms and HTTP requests) a connection closes at once,
// a create is answered busy, a request 429; those refusals are logged once, then counted one
// line a minute. The soft limit of open files is raised to the hard one at start.
// HTTP requests and the WebSocket handshake must finish within kHandshakeTimeout; a line
// silent for kIdleTimeout (the server pings it at half of that) is closed, and a connection
// not seated in a room within kSeatTimeout too.

#include "server/log.h"
#include "server/options.h"

#include <chrono>
#include <ostream>

namespace tessarin::server {

inline constexpr int kFloodMessages = 50;
inline constexpr std::chrono::seconds kHandshakeTimeout{10};
inline constexpr std::chrono::seconds kIdleTimeout{6};
inline constexpr std::chrono::seconds kSeatTimeout{30};

// Serves until a stop signal; prints "listening on ADDR:PORT" to `out` when ready and log
// lines to `log`. Returns the process's exit status (1 when it cannot listen).
int serve(const ServerOptions& options, std::ostream& out, Log& log);

} // namespace tessarin::server
