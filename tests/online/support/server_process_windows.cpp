// On Windows the tests run under Wine and play against the Linux tessarin-server that the
// native side started for them (tests/windows/wine_server_test.sh): its port comes in
// TESSARIN_SERVER_PORT, and that side stops it afterwards and checks how it ended.

#include "tests/online/support/server_process.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tessarin::online::testing {

ServerProcess::ServerProcess(std::vector<std::string> extra_arguments,
                             std::vector<std::string> launcher) {
    if (!extra_arguments.empty() || !launcher.empty()) {
        throw std::runtime_error("a server with arguments of its own is not started here");
    }
    const char* port = std::getenv("TESSARIN_SERVER_PORT");
    if (port == nullptr) {
        throw std::runtime_error("no TESSARIN_SERVER_PORT: run this program through "
                                 "tests/windows/wine_server_test.sh, which starts the server");
    }
    const int number = std::stoi(port);
    if (number <= 0 || number > 65535) {
        throw std::runtime_error(std::string("TESSARIN_SERVER_PORT is no port: ") + port);
    }
    port_ = static_cast<std::uint16_t>(number);
}

ServerProcess::~ServerProcess() = default;

int ServerProcess::stop(int) {
    return 0; // stopped and judged by the side that started it
}

std::string ServerProcess::log() const {
    return "(the server's log follows the test's output)";
}

} // namespace tessarin::online::testing
