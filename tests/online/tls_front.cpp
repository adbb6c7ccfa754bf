// nginx ending TLS in front of a tessarin-server already running, for the tests of programs
// that cannot start it themselves (the Windows ones, under Wine; the browser's):
//   tessarin_online_tls_front BACKEND_PORT[,BACKEND_PORT...] FOLDER
// makes FOLDER/localhost.pem (a certificate for localhost and 127.0.0.1, its own authority) and
// FOLDER/other.pem (one that did not sign it), starts nginx on a free port of 127.0.0.1 in front
// of the instances on those ports, prints "port=<port>" and serves until SIGTERM or SIGINT, then
// stops nginx.

#include "tests/online/support/tls_proxy.h"

#include <charconv>
#include <csignal>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    using namespace tessarin::online::testing;
    if (argc != 3) {
        std::cerr << "usage: tessarin_online_tls_front BACKEND_PORT[,BACKEND_PORT...] FOLDER\n";
        return 2;
    }
    try {
        std::vector<std::uint16_t> backends;
        std::istringstream ports(argv[1]);
        for (std::string port; std::getline(ports, port, ',');) {
            unsigned number = 0;
            const auto [end, error] =
                std::from_chars(port.data(), port.data() + port.size(), number);
            if (error != std::errc() || end != port.data() + port.size() || number == 0 ||
                number > 65535) {
                throw std::invalid_argument("not a port: '" + port + "'");
            }
            backends.push_back(static_cast<std::uint16_t>(number));
        }
        if (backends.empty()) {
            throw std::invalid_argument("no backend port given");
        }
        const std::filesystem::path folder = argv[2];
        const Certificate served =
            make_certificate(folder, "localhost", {"DNS:localhost", "IP:127.0.0.1"});
        make_certificate(folder, "other", {"DNS:localhost", "IP:127.0.0.1"});
        TlsProxy proxy(folder, served, backends);
        // Blocked only now: nginx, started above, keeps the default handling.
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTERM);
        sigaddset(&stop, SIGINT);
        sigprocmask(SIG_BLOCK, &stop, nullptr);
        std::cout << "port=" << proxy.port() << std::endl;
        int signal = 0;
        sigwait(&stop, &signal);
    } catch (const std::exception& e) {
        std::cerr << "tessarin_online_tls_front: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
