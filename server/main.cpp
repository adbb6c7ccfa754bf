// tessarin-server: rooms for online play and the browser site. See server.h and options.h.

#include "server/options.h"
#include "server/server.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = tessarin::server::parse_options(arguments);
    if (parsed.help) {
        std::cout << tessarin::server::kUsage;
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << "tessarin-server: " << parsed.error << "\n" << tessarin::server::kUsage;
        return 2;
    }
    return tessarin::server::serve(parsed.options, std::cout, std::cerr);
}
