#pragma once

// The addresses of online play as a player gives them: the server (a name or an IP address
// and a port; wss:// for one behind TLS) and the invite (the link the inviter sends, or the
// short code read aloud). Plain text work, the same in every build.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin::app {

inline constexpr std::string_view kDefaultServer = "127.0.0.1:8625";

struct ServerAddress {
    std::string host; // a name, an IPv4 address, or an IPv6 address without its brackets
    std::uint16_t port = 0;
    bool secure = false; // wss:// (TLS) rather than ws://
    // As parse_server reads it again: host:port, with brackets around an IPv6 address and
    // wss:// before it when secure.
    std::string text() const;
    bool operator==(const ServerAddress&) const = default;
};

// "HOST:PORT" (ws://), "ws://HOST[:PORT]" (port 80 when not given) or "wss://HOST[:PORT]" (TLS,
// port 443 when not given), the last two perhaps with a "/" after them. HOST is a name (letters,
// digits,
// '-' and '.'), an IPv4 address or [IPv6]; the port from 1 to 65535; nullopt for anything
// else. The browser's page gives its own server as HOST:PORT.
std::optional<ServerAddress> parse_server(std::string_view text);

struct Invite {
    std::optional<ServerAddress> server; // a link's server; none for a short code
    std::string token;                   // from a link, or
    std::string code;                    // a short code, in capitals
    bool operator==(const Invite&) const = default;
};

// http://HOST[:PORT]/...#join=TOKEN (the port 80 when not given), https://... (wss://, the
// port 443 when not given), or a short code of six characters of 23456789 and the letters
// without I and O, in either case, spaces and dashes between them ignored.
std::optional<Invite> parse_invite(std::string_view text);

// The link a friend opens or gives to --join: https:// for a secure server, without the port
// when it is the scheme's own.
std::string invite_link(const ServerAddress& server, const std::string& token);

} // namespace tessarin::app
