// Parsing and describing redis:// URLs (redis_url.h).

#include "server/store/redis_url.h"

#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <optional>
#include <utility>

namespace tessarin::server::store {

namespace {

constexpr std::string_view kForm = "redis://[[user]:password@]host:port[/db]";

std::optional<long> whole_number(std::string_view text, long low, long high) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.front() == '-' || error != std::errc{} ||
        end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// %XX decoded; nullopt when a % is not followed by two hex digits.
std::optional<std::string> percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const char* digits = text.data() + i + 1;
        const auto [end, error] = std::from_chars(digits, digits + 2, value, 16);
        if (error != std::errc{} || end != digits + 2) {
            return std::nullopt;
        }
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

bool ip_address(const std::string& host) {
    boost::system::error_code ec;
    boost::asio::ip::make_address(host, ec);
    return !ec;
}

} // namespace

std::string RedisUrl::describe() const {
    std::string out = "redis://";
    if (!user.empty() || !password.empty()) {
        out += user + (password.empty() ? "" : ":***") + "@";
    }
    out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    out += ":" + std::to_string(port);
    if (db != 0) {
        out += "/" + std::to_string(db);
    }
    return out;
}

ParsedRedisUrl parse_redis_url(std::string_view text) {
    ParsedRedisUrl parsed;
    const auto fail = [&](std::string why) {
        parsed.error = std::move(why);
        return parsed;
    };
    const std::size_t scheme_end = text.find("://");
    if (scheme_end == std::string_view::npos) {
        return fail("not a Redis URL: write " + std::string(kForm));
    }
    const std::string scheme(text.substr(0, scheme_end));
    if (scheme == "rediss") {
        return fail("rediss:// (Redis over TLS) is not supported: write " + std::string(kForm));
    }
    if (scheme != "redis") {
        return fail("unknown scheme '" + scheme + "': write " + std::string(kForm));
    }
    std::string_view rest = text.substr(scheme_end + 3);

    // The credentials end at the last @ (a password may hold @ and /; host, port and db not).
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view credentials = rest.substr(0, at);
        rest = rest.substr(at + 1);
        const std::size_t colon = credentials.find(':');
        if (colon == std::string_view::npos) {
            return fail("credentials without ':' before the @: write :password@ or "
                        "user:password@");
        }
        const auto user = percent_decoded(credentials.substr(0, colon));
        const auto password = percent_decoded(credentials.substr(colon + 1));
        if (!user) {
            return fail("bad %-escape in the user name");
        }
        if (!password) {
            return fail("bad %-escape in the password");
        }
        if (password->empty()) {
            return fail("empty password after ':' (leave out the credentials for none)");
        }
        parsed.url.user = *user;
        parsed.url.password = *password;
    }

    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    std::string_view host;
    std::string_view port;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return fail("IPv6 address without its closing ']'");
        }
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.starts_with(':')) {
            return fail("missing port after the host: write " + std::string(kForm));
        }
        port = after.substr(1);
    } else {
        const std::size_t colon = authority.rfind(':');
        if (colon == std::string_view::npos) {
            return fail("missing port after the host: write " + std::string(kForm));
        }
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) {
        return fail("missing host: write " + std::string(kForm));
    }
    const std::string host_text(host);
    if (host_text != "localhost" && !ip_address(host_text)) {
        return fail("host '" + host_text +
                    "' is not an IP address or localhost (host names are not resolved)");
    }
    if (port.empty()) {
        return fail("missing port after the host: write " + std::string(kForm));
    }
    const auto port_number = whole_number(port, 1, 65535);
    if (!port_number) {
        return fail("bad port '" + std::string(port) + "': a number from 1 to 65535");
    }
    parsed.url.host = host_text;
    parsed.url.port = static_cast<std::uint16_t>(*port_number);

    if (slash != std::string_view::npos) {
        const std::string_view db = rest.substr(slash + 1);
        if (!db.empty()) {
            const auto n = whole_number(db, 0, 1'000'000);
            if (!n) {
                return fail("bad db '" + std::string(db) + "': a number from 0");
            }
            parsed.url.db = static_cast<int>(*n);
        }
    }
    return parsed;
}

} // namespace tessarin::server::store
