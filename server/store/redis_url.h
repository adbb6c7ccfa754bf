#pragma once

// Where a Redis server is: redis://[[user]:password@]host:port[/db], parsed with errors a
// person can act on. host is an IP address (IPv6 in brackets) or localhost: nothing is
// resolved. The password never appears in a message: describe() shows the URL with *** instead.

#include <cstdint>
#include <string>
#include <string_view>

namespace tessarin::server::store {

struct RedisUrl {
    std::string host = "127.0.0.1"; // as written, without brackets
    std::uint16_t port = 6379;
    std::string user;     // empty: AUTH with the password alone (or none)
    std::string password; // empty: no AUTH
    int db = 0;           // SELECT on connect when not 0

    // redis://user:***@host:port/db, the password (when there is one) as ***.
    std::string describe() const;
};

struct ParsedRedisUrl {
    RedisUrl url;
    std::string error; // set when the text is no usable URL; never holds the password
};

ParsedRedisUrl parse_redis_url(std::string_view text);

} // namespace tessarin::server::store
