// A build without TLS (the Windows build until it has OpenSSL): no wss:// lines.

#include "online/client/wire.h"

namespace tessarin::online::wire {

std::unique_ptr<Wire> make_tls_wire(net::io_context&, LineState&, Target,
                                    std::chrono::milliseconds) {
    return nullptr;
}

} // namespace tessarin::online::wire
