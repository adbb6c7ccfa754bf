// nginx ending TLS in front of a tessarin-server already running, for the tests of programs
// that cannot start it themselves (the Windows ones, under Wine):
//   tessarin_online_tls_front BACKEND_PORT FOLDER
// makes FOLDER/localhost.pem (a certificate for localhost and 127.0.0.1, its own authority) and
// FOLDER/other.pem (one that did not sign it), starts nginx on a free port of 127.0.0.1, prints
// "port=<port>" and serves until SIGTERM or SIGINT, then stops nginx.

#include "tests/online/support/tls_proxy.h"

#include <csignal>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    using namespace tessarin::online::testing;
    if (argc != 3) {
        std::cerr << "usage: tessarin_online_tls_front BACKEND_PORT FOLDER\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[2];
        const Certificate served =
            make_certificate(folder, "localhost", {"DNS:localhost", "IP:127.0.0.1"});
        make_certificate(folder, "other", {"DNS:localhost", "IP:127.0.0.1"});
        TlsProxy proxy(folder, served, static_cast<std::uint16_t>(std::stoi(argv[1])));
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
