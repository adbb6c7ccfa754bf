#pragma once

// The addresses of online play as a player gives them: the server (an IP address and a port,
// nothing to resolve) and the invite (the link the inviter sends, or the short code read
// aloud). Plain text work, the same in every build.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin::app {

inline constexpr std::string_view kDefaultServer = "127.0.0.1:8625";

struct ServerAddress {
    std::string host; // an IPv4 address, or an IPv6 address without its brackets
    std::uint16_t port = 0;
    // As host:port again, with brackets around an IPv6 address.
    std::string text() const;
    bool operator==(const ServerAddress&) const = default;
};

// "a.b.c.d:port" or "[v6]:port", the port from 1 to 65535; nullopt for anything else (host
// names included).
std::optional<ServerAddress> parse_server(std::string_view text);

// The server that served the browser's page: host:port as parse_server takes it, or with a
// host name (letters, digits, '-' and '.'), which the browser resolves.
std::optional<ServerAddress> parse_site_server(std::string_view text);

struct Invite {
    std::optional<ServerAddress> server; // a link's server; none for a short code
    std::string token;                   // from a link, or
    std::string code;                    // a short code, in capitals
    bool operator==(const Invite&) const = default;
};

// http://HOST[:PORT]/...#join=TOKEN (the port 80 when not given), or a short code of six
// characters of 23456789 and the letters without I and O, in either case.
std::optional<Invite> parse_invite(std::string_view text);

// The link a friend opens or gives to --join.
std::string invite_link(const ServerAddress& server, const std::string& token);

} // namespace tessarin::app
