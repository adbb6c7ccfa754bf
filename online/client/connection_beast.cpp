// The connection on Boost.Beast: its own io_context, polled; the WebSocket over TCP, or over
// TLS for wss:// (wire.h).

#include "online/client/connection.h"
#include "online/client/wire.h"
#include "online/protocol/codec.h"

#include <utility>

namespace tessarin::online {

using namespace wire;

namespace {

// The addresses of `host`. An IP address needs no resolver; a name is resolved here, once per
// connection and blocking: Asio's asynchronous resolver would start a thread of its own, and
// the game has none. The wait is bounded by the system resolver's own timeout and tries
// (resolv.conf; 5 s and 2 tries unless set otherwise), and the game's screen shows
// "connecting" meanwhile.
std::vector<tcp::endpoint> endpoints_of(const std::string& host, std::uint16_t port,
                                        std::string& error) {
    beast::error_code ec;
    const auto ip = net::ip::make_address(host, ec);
    if (!ec) {
        return {tcp::endpoint(ip, port)};
    }
    net::io_context ioc;
    tcp::resolver resolver(ioc);
    const auto results = resolver.resolve(host, std::to_string(port), ec);
    if (ec) {
        error = "the server's name '" + host + "' could not be resolved: " + ec.message();
        return {};
    }
    std::vector<tcp::endpoint> endpoints;
    for (const auto& entry : results) {
        endpoints.push_back(entry.endpoint());
    }
    return endpoints;
}

} // namespace

struct Connection::Impl {
    net::io_context ioc{1};
    LineState state;
    std::unique_ptr<Wire> wire;

    void push(LineState::Frame frame) {
        if (state.link == Link::closed || state.close_asked) {
            return;
        }
        state.queue.push_back(std::move(frame));
        if (state.link == Link::open && state.queue.size() == 1) {
            wire->write_next();
        }
    }
};

Connection::Connection(const std::string& host, std::uint16_t port, Security security,
                       std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>()) {
    LineState& state = impl_->state;
    Target target{host, port, endpoints_of(host, port, state.error)};
    if (target.endpoints.empty()) {
        state.link = Link::closed;
        return;
    }
    if (security == Security::tls) {
        impl_->wire = make_tls_wire(impl_->ioc, state, std::move(target), timeout);
        if (!impl_->wire) {
            state.link = Link::closed;
            state.error = "this build of Tessarin cannot make secure (wss://) connections";
            return;
        }
    } else {
        impl_->wire = std::make_unique<WebSocketWire<beast::tcp_stream>>(state, std::move(target),
                                                                         timeout, impl_->ioc);
    }
    impl_->wire->start();
}

Connection::~Connection() = default;

void Connection::poll() {
    impl_->ioc.poll();
    if (impl_->ioc.stopped()) {
        impl_->ioc.restart();
    }
}

Link Connection::link() const {
    return impl_->state.link;
}

void Connection::send(const Message& message) {
    impl_->push({encode(message), false});
}

void Connection::send_raw(std::string text, bool binary) {
    impl_->push({std::move(text), binary});
}

std::vector<Message> Connection::take_received() {
    return std::exchange(impl_->state.received, {});
}

void Connection::close() {
    impl_->state.close_asked = true;
    if (impl_->state.queue.empty() && impl_->wire) {
        impl_->wire->close();
    }
}

void Connection::drop() {
    if (impl_->wire) {
        impl_->wire->drop();
    }
    impl_->state.link = Link::closed;
    impl_->state.queue.clear();
}

int Connection::close_code() const {
    return impl_->state.code;
}

const std::string& Connection::error() const {
    return impl_->state.error;
}

} // namespace tessarin::online
