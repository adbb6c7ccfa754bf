#pragma once

// One WebSocket connection to a tessarin-server, driven by the game's loop: poll() once a
// frame runs whatever is ready and never waits; no threads. On the desktop a host name is
// resolved once when the connection starts (connection_beast.cpp says how long that may
// take); in the browser, which resolves names itself, the page's scheme chooses ws:// or
// wss://. One connection per object: to reconnect, make a new one.

#include "online/protocol/messages.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::online {

enum class Link { connecting, open, closed };

// ws:// or wss://. With TLS the server's certificate must be trusted by the system's
// certificate store (SSL_CERT_FILE and SSL_CERT_DIR point elsewhere) and name the host; a
// certificate that fails ends the line with the reason, never a line in the clear.
enum class Security { plain, tls };

// How long connecting, each handshake and silence may last before a line gives up.
inline constexpr std::chrono::milliseconds kLineTimeout{6'000};

// The addresses a host name resolved to, kept for the lines that follow (a session's
// reconnects), so that a lost network never holds the game in the resolver again; forgotten
// when a line through them did not open, so that a server that moved is looked up anew. The
// browser resolves names itself and keeps none.
struct ResolvedAddresses {
    std::string host;
    std::vector<std::string> addresses; // IP addresses as text
};

class Connection {
public:
    // Starts connecting to ws://host:port/ (or wss://); connect, handshakes and silence each
    // give up after `timeout` (the line is pinged at half of it). `host` is a name, an IPv4
    // address or an IPv6 address without brackets. With `remembered`, a name it holds the
    // addresses of is not resolved again, and one resolved here is kept there.
    Connection(const std::string& host, std::uint16_t port, Security security = Security::plain,
               std::chrono::milliseconds timeout = kLineTimeout,
               std::shared_ptr<ResolvedAddresses> remembered = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void poll();
    Link link() const;

    // Queues a message (dropped unless connecting or open).
    void send(const Message& message);
    // Queues any text or binary frame as it is: for tests and tools that speak badly on purpose.
    void send_raw(std::string text, bool binary = false);
    // The messages received since the last call, in order; a text the client cannot read
    // ends the connection.
    std::vector<Message> take_received();
    // Starts a normal close (1000).
    void close();
    // Drops the line without a close handshake, as a lost connection would.
    void drop();

    // After the end: the close code the server sent (0 without one) and what happened.
    int close_code() const;
    const std::string& error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessarin::online
