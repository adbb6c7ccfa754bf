#include "online_screens/online_address.h"

#include "online/protocol/codec.h"

#include <cctype>

namespace tessarin::app {

namespace {

bool digits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::optional<std::uint16_t> port_of(std::string_view text) {
    if (!digits(text) || text.size() > 5 || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    const long value = std::stol(std::string(text));
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

bool ipv4(std::string_view text) {
    int parts = 0;
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        if (!digits(part) || part.size() > 3 || (part.size() > 1 && part[0] == '0') ||
            std::stoi(std::string(part)) > 255) {
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) {
            return parts == 4;
        }
        text.remove_prefix(dot + 1);
    }
}

// Hex groups and colons (and a dotted tail), as far as a text check goes; the connection
// refuses what is still not an address.
bool ipv6(std::string_view text) {
    if (text.size() < 2 || text.find(':') == std::string_view::npos) {
        return false;
    }
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
            return false;
        }
    }
    return true;
}

// A server's name: letters, digits, '-' and '.', not beginning with '.' or '-', no empty part;
// digits and dots alone must make an IPv4 address.
bool host_name(std::string_view text) {
    if (text.empty() || text.size() > 253 || text.front() == '.' || text.front() == '-' ||
        text.find("..") != std::string_view::npos) {
        return false;
    }
    bool letters = false;
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') {
            return false;
        }
        letters = letters || !(std::isdigit(static_cast<unsigned char>(c)) || c == '.');
    }
    return letters || ipv4(text);
}

// HOST[:PORT] with HOST a name, an IPv4 address or [IPv6]; without a port `default_port`, or
// nothing when that is 0.
std::optional<ServerAddress> authority(std::string_view text, std::uint16_t default_port) {
    std::string_view host;
    std::string_view rest;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        if (!ipv6(host)) {
            return std::nullopt;
        }
    } else {
        const std::size_t colon = text.rfind(':');
        host = text.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
        if (!host_name(host)) {
            return std::nullopt;
        }
    }
    std::optional<std::uint16_t> port;
    if (rest.empty()) {
        if (default_port != 0) {
            port = default_port;
        }
    } else if (rest[0] == ':') {
        port = port_of(rest.substr(1));
    }
    if (!port) {
        return std::nullopt;
    }
    return ServerAddress{std::string(host), *port};
}

} // namespace

std::string ServerAddress::text() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (secure ? "wss://" : "") + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<ServerAddress> parse_server(std::string_view text) {
    bool secure = false;
    std::uint16_t default_port = 0;
    if (text.starts_with("wss://") || text.starts_with("ws://")) {
        secure = text.starts_with("wss://");
        default_port = secure ? 443 : 80;
        text.remove_prefix(secure ? 6 : 5);
        if (!text.empty() && text.back() == '/') {
            text.remove_suffix(1);
        }
    }
    auto server = authority(text, default_port);
    if (server) {
        server->secure = secure;
    }
    return server;
}

std::optional<Invite> parse_invite(std::string_view text) {
    if (text.starts_with("https://") || text.starts_with("http://")) {
        const bool secure = text.starts_with("https://");
        text.remove_prefix(secure ? 8 : 7);
        const std::size_t end = text.find_first_of("/#");
        auto server = authority(text.substr(0, end), secure ? 443 : 80);
        constexpr std::string_view key = "#join=";
        const std::size_t at = text.find(key);
        if (!server || at == std::string_view::npos || at < end) {
            return std::nullopt;
        }
        const std::string_view token = text.substr(at + key.size());
        if (!online::valid_token(token)) {
            return std::nullopt;
        }
        server->secure = secure;
        return Invite{server, std::string(token), {}};
    }
    // A short code as read aloud or typed: small letters count as capitals, and spaces and
    // dashes between its characters (as a player groups them) are no part of it.
    std::string code;
    for (const char c : text) {
        if (c == ' ' || c == '-' || c == '\t') {
            continue;
        }
        code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (!online::valid_code(code)) {
        return std::nullopt;
    }
    return Invite{std::nullopt, {}, code};
}

std::string invite_link(const ServerAddress& server, const std::string& token) {
    // The link a browser opens: https for a server behind TLS, and no port where it is the
    // scheme's own.
    const bool v6 = server.host.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + server.host + "]" : server.host;
    const bool usual_port = server.port == (server.secure ? 443 : 80);
    return (server.secure ? "https://" : "http://") + host +
           (usual_port ? "" : ":" + std::to_string(server.port)) + "/#join=" + token;
}

} // namespace tessarin::app
