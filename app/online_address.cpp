#include "app/online_address.h"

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

} // namespace

std::string ServerAddress::text() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<ServerAddress> parse_server(std::string_view text) {
    std::string_view host;
    std::string_view port;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        if (!ipv6(host)) {
            return std::nullopt;
        }
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (!ipv4(host)) {
            return std::nullopt;
        }
    }
    const auto number = port_of(port);
    if (!number) {
        return std::nullopt;
    }
    return ServerAddress{std::string(host), *number};
}

std::optional<ServerAddress> parse_site_server(std::string_view text) {
    if (auto address = parse_server(text)) {
        return address;
    }
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view host = text.substr(0, colon);
    const auto port = port_of(text.substr(colon + 1));
    if (!port || host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-' ||
        host.find("..") != std::string_view::npos) {
        return std::nullopt;
    }
    for (const char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') {
            return std::nullopt;
        }
    }
    return ServerAddress{std::string(host), *port};
}

std::optional<Invite> parse_invite(std::string_view text) {
    constexpr std::string_view scheme = "http://";
    if (text.substr(0, scheme.size()) == scheme) {
        text.remove_prefix(scheme.size());
        const std::size_t end = text.find_first_of("/#");
        std::string authority(text.substr(0, end));
        if (authority.find(':') == std::string::npos ||
            (authority[0] == '[' && authority.back() == ']')) {
            authority += ":80";
        }
        auto server = parse_server(authority);
        constexpr std::string_view key = "#join=";
        const std::size_t at = text.find(key);
        if (!server || at == std::string_view::npos || at < end) {
            return std::nullopt;
        }
        const std::string_view token = text.substr(at + key.size());
        if (!online::valid_token(token)) {
            return std::nullopt;
        }
        return Invite{server, std::string(token), {}};
    }
    // A short code as read aloud: small letters count as capitals.
    std::string code;
    for (const char c : text) {
        code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (!online::valid_code(code)) {
        return std::nullopt;
    }
    return Invite{std::nullopt, {}, code};
}

std::string invite_link(const ServerAddress& server, const std::string& token) {
    return "http://" + server.text() + "/#join=" + token;
}

} // namespace tessarin::app
