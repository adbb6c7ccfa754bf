// The connection on Boost.Beast: its own io_context, polled; the WebSocket over TCP, or over
// TLS for wss:// (wire.h).

#include "online/client/connection.h"
#include "online/client/wire.h"
#include "online/protocol/codec.h"

#include <utility>

namespace tessarin::online {

using namespace wire;

namespace {

// The addresses of `host`. An IP address needs no resolver, nor a name whose addresses are
// remembered; any other name is resolved here, blocking: Asio's asynchronous resolver would
// start a thread of its own, and the game has none. The wait is bounded by the system
// resolver's own timeout and tries (resolv.conf; 5 s and 2 tries unless set otherwise), and
// the game's screen shows "connecting" meanwhile.
std::vector<tcp::endpoint> endpoints_of(const std::string& host, std::uint16_t port,
                                        ResolvedAddresses* remembered, std::string& error) {
    beast::error_code ec;
    const auto ip = net::ip::make_address(host, ec);
    if (!ec) {
        return {tcp::endpoint(ip, port)};
    }
    std::vector<tcp::endpoint> endpoints;
    if (remembered != nullptr && remembered->host == host) {
        for (const std::string& text : remembered->addresses) {
            const auto address = net::ip::make_address(text, ec);
            if (!ec) {
                endpoints.emplace_back(address, port);
            }
        }
        if (!endpoints.empty()) {
            return endpoints;
        }
    }
    net::io_context ioc;
    tcp::resolver resolver(ioc);
    const auto results = resolver.resolve(host, std::to_string(port), ec);
    if (ec) {
        error = "the server's name '" + host + "' could not be resolved: " + ec.message();
        return {};
    }
    for (const auto& entry : results) {
        endpoints.push_back(entry.endpoint());
    }
    if (remembered != nullptr) {
        remembered->host = host;
        remembered->addresses.clear();
        for (const tcp::endpoint& e : endpoints) {
            remembered->addresses.push_back(e.address().to_string());
        }
    }
    return endpoints;
}

} // namespace

struct Connection::Impl {
    net::io_context ioc{1};
    LineState state;
    std::unique_ptr<Wire> wire;
    std::shared_ptr<ResolvedAddresses> remembered; // forgotten if this line never opens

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
                       std::chrono::milliseconds timeout,
                       std::shared_ptr<ResolvedAddresses> remembered)
    : impl_(std::make_unique<Impl>()) {
    LineState& state = impl_->state;
    Target target{host, port, endpoints_of(host, port, remembered.get(), state.error)};
    impl_->remembered = std::move(remembered);
    if (target.endpoints.empty()) {
        state.link = Link::closed;
        return;
    }
    if (security == Security::tls) {
        impl_->wire = make_tls_wire(impl_->ioc, state, std::move(target), timeout);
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
    if (impl_->remembered && impl_->state.link == Link::closed && !impl_->state.opened) {
        impl_->remembered->addresses.clear();
        impl_->remembered.reset();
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
