/*
 * Tests the given options against the address parser and the file system, and separately renders
 * them as name = value text. The two jobs share no state, leave the options unchanged and can be
 * called in either order. Problems are gathered rather than stopping at the first, and the Redis
 * URL passes through the password mask before it joins the text.
 */
#include "server/settings_check.h"

#include <boost/asio/ip/address.hpp>
#include <filesystem>
#include <system_error>

namespace tessarin::server {

std::vector<std::string> check_settings(const ServerOptions& options) {
    std::vector<std::string> problems;
    boost::system::error_code bad_address;
    // Only parses, with no name lookup, so a host name such as localhost is reported as a problem.
    // The error_code overload keeps a bad address from throwing.
    boost::asio::ip::make_address(options.address, bad_address);
    if (bad_address) {
        problems.push_back("listen: '" + options.address + "' is not an IP address");
    }
    if (options.site) {
        const std::string site = options.site->string();
        std::error_code error;
        const auto status = std::filesystem::status(*options.site, error);
        if (!std::filesystem::exists(status)) {
            problems.push_back("site: the folder " + site + " does not exist");
        } else if (!std::filesystem::is_directory(status)) {
            problems.push_back("site: " + site + " is not a folder");
        } else if (std::filesystem::directory_iterator(*options.site, error); error) {
            problems.push_back("site: cannot read the folder " + site + ": " + error.message());
        }
    }
    return problems;
}

std::string describe_settings(const ServerOptions& options) {
    // An IPv4 address holds no colon, so one marks IPv6, which needs brackets to keep its colons
    // apart from the port: ::1 with port 8080 becomes [::1]:8080.
    const bool v6 = options.address.find(':') != std::string::npos;
    std::string text = "listen = " + (v6 ? "[" + options.address + "]" : options.address) + ":" +
                       std::to_string(options.port) + "\n";
    text += options.site ? "site = " + options.site->string() + "\n" : "# site: none, rooms only\n";
    text += "max-per-address = " + std::to_string(options.max_per_address) + "\n";
    text += "max-connections = " + std::to_string(options.max_connections) +
            (options.max_connections == 0 ? " # half the open-file limit at start\n" : "\n");
    text += "max-rooms = " + std::to_string(options.max_rooms) + "\n";
    text += "max-rooms-per-address = " + std::to_string(options.max_rooms_per_address) + "\n";
    text += "rooms-per-minute = " + std::to_string(options.rooms_per_minute) + "\n";
    text += "requests-per-minute = " + std::to_string(options.requests_per_minute) + "\n";
    text +=
        options.redis ? "redis = " + without_password(*options.redis) + "\n" : "# redis: none\n";
    std::string proxies;
    for (const std::string& proxy : options.trusted_proxies) {
        proxies += (proxies.empty() ? "" : ",") + proxy;
    }
    text += proxies.empty() ? "# trusted-proxy: none\n" : "trusted-proxy = " + proxies + "\n";
    return text;
}

std::string without_password(std::string_view url) {
    // The user part ends at the last @: a password written without percent-encoding may hold
    // the characters that otherwise end the host part (/ ? #), or an @ of its own.
    const std::size_t scheme = url.find("://");
    const std::size_t user = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t at = url.rfind('@');
    if (at == std::string_view::npos || at < user) {
        return std::string(url);
    }
    const std::size_t colon = url.substr(user, at - user).find(':');
    const std::size_t hidden = colon == std::string_view::npos ? user : user + colon + 1;
    return std::string(url.substr(0, hidden)) + "***" + std::string(url.substr(at));
}

} // namespace tessarin::server
