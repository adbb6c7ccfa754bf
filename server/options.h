#pragma once

// The server's settings, from the command line and a settings file:
//   tessarin-server [--config FILE] [--check-config] [--listen ADDR:PORT] [--site DIR]
//                   [--max-per-address N] [--max-connections N] [--max-rooms N]
//                   [--max-rooms-per-address N] [--rooms-per-minute N]
//                   [--requests-per-minute N] [--redis URL] [--trusted-proxy ADDR[,ADDR...]]
// ADDR is an IP address (no host names: nothing to resolve); PORT 0 lets the system choose,
// and the server prints the port it got. The settings file (settings_file.h) names the same
// settings as the long options; what the command line gives overrides it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::server {

inline constexpr std::uint16_t kDefaultPort = 8625;

struct ServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = kDefaultPort;
    std::optional<std::filesystem::path> site; // the browser site's folder, if any
    int max_per_address = 32;                  // open connections from one address; 0: no cap
    int max_connections = 0;       // open connections in all; 0: half the open-file limit
    int max_rooms = 1000;          // rooms open at this server; 0: no cap
    int max_rooms_per_address = 8; // rooms one address created that are still open; 0: no cap
    int rooms_per_minute = 10;     // rooms one address may create a minute; 0: no limit
    int requests_per_minute = 600; // HTTP requests from one address a minute; 0: no limit
    std::optional<std::string>
        redis; // a Redis URL (redis://...): rooms shared with other instances
    // Proxies whose X-Forwarded-For names the client (client_address.h), as ip_address writes
    // them.
    std::vector<std::string> trusted_proxies;
};

struct ParsedOptions {
    ServerOptions options;
    std::string error;                 // set when the command line is wrong; a hint for the user
    std::vector<std::string> problems; // what is wrong in the settings file, "FILE:LINE: what"
    bool help = false;
    bool check_config = false;
};

// Reads the command line, and the settings file that --config names.
ParsedOptions parse_options(const std::vector<std::string>& arguments);

// Whether `name` is a setting (a long option without its "--": listen, site, ...).
bool is_setting(std::string_view name);

// Sets one setting from its text; "" when done, else what the value should be ("takes ...").
std::string set_option(ServerOptions& options, std::string_view name, const std::string& value);

inline constexpr const char* kUsage =
    "usage: tessarin-server [--config FILE] [--check-config] [--listen ADDR:PORT] [--site DIR]\n"
    "                       [--max-per-address N] [--max-connections N] [--max-rooms N]\n"
    "                       [--max-rooms-per-address N] [--rooms-per-minute N]\n"
    "                       [--requests-per-minute N] [--redis URL]\n"
    "                       [--trusted-proxy ADDR[,ADDR...]]\n"
    "  --config           reads the settings from FILE, 'name = value' lines with the names\n"
    "                     of the options below; the command line overrides them\n"
    "  --check-config     checks the settings (the address, the site's folder), prints them\n"
    "                     and ends\n"
    "  --listen           the IP address and port for rooms and site (default 127.0.0.1:8625;\n"
    "                     port 0: any free port, printed at start)\n"
    "  --site             the folder of the browser site to serve\n"
    "  --max-per-address  open connections from one address (default 32; 0: no cap)\n"
    "  --max-connections  open connections in all; more are closed at once (default 0: half\n"
    "                     the limit of open files)\n"
    "  --max-rooms        rooms open at this server (default 1000; 0: no cap)\n"
    "  --max-rooms-per-address\n"
    "                     open rooms one address created (default 8; 0: no cap)\n"
    "  --rooms-per-minute rooms one address may create a minute (default 10; 0: no limit)\n"
    "  --requests-per-minute\n"
    "                     HTTP requests from one address a minute (default 600; 0: no limit)\n"
    "  --redis            a Redis server's URL, redis://[[USER]:PASSWORD@]HOST[:PORT][/DB]:\n"
    "                     the rooms are shared with every instance using it\n"
    "  --trusted-proxy    a proxy in front (such as nginx on 127.0.0.1) whose X-Forwarded-For\n"
    "                     names the client; from any other address the header is ignored\n";

} // namespace tessarin::server
