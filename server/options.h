#pragma once

// The server's command line:
//   tessarin-server [--listen ADDR:PORT] [--site DIR] [--max-per-address N]
//                   [--trusted-proxy ADDR[,ADDR...]]...
// ADDR is an IP address (no host names: nothing to resolve); PORT 0 lets the system choose,
// and the server prints the port it got.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::server {

inline constexpr std::uint16_t kDefaultPort = 8625;

struct ServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = kDefaultPort;
    std::optional<std::filesystem::path> site; // the browser site's folder, if any
    int max_per_address = 32;                  // open connections from one address; 0: no cap
    // Proxies whose X-Forwarded-For names the client (client_address.h), as ip_address writes
    // them.
    std::vector<std::string> trusted_proxies;
};

struct ParsedOptions {
    ServerOptions options;
    std::string error; // set when the command line is wrong; a hint for the user
    bool help = false;
};

ParsedOptions parse_options(const std::vector<std::string>& arguments);

inline constexpr const char* kUsage =
    "usage: tessarin-server [--listen ADDR:PORT] [--site DIR] [--max-per-address N]\n"
    "                       [--trusted-proxy ADDR[,ADDR...]]...\n"
    "  --listen           the IP address and port for rooms and site (default 127.0.0.1:8625;\n"
    "                     port 0: any free port, printed at start)\n"
    "  --site             the folder of the browser site to serve\n"
    "  --max-per-address  open connections from one address (default 32; 0: no cap)\n"
    "  --trusted-proxy    a proxy in front (such as nginx on 127.0.0.1) whose X-Forwarded-For\n"
    "                     names the client; from any other address the header is ignored\n";

} // namespace tessarin::server
