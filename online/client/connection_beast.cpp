// The connection on Boost.Beast: its own io_context, polled.

#include "online/client/connection.h"
#include "online/protocol/codec.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <utility> // before Asio: its C++20 parts use std::exchange

namespace tessarin::online {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

struct Connection::Impl {
    net::io_context ioc{1};
    websocket::stream<beast::tcp_stream> ws{ioc};
    beast::flat_buffer buffer;
    struct Frame {
        std::string text;
        bool binary = false;
    };
    std::deque<Frame> queue;
    std::vector<Message> received;
    Link link = Link::connecting;
    bool close_asked = false;
    bool closing = false;
    int code = 0;
    std::string error;
    std::string host;

    void fail(beast::error_code ec) {
        if (link == Link::closed) {
            return;
        }
        link = Link::closed;
        code = ws.reason().code;
        // The own close ends the pending read as aborted: that is a close, not a fault.
        if (ec != websocket::error::closed && ec != net::error::operation_aborted) {
            error = ec.message();
        }
        queue.clear();
    }

    void start(const tcp::endpoint& endpoint, std::chrono::milliseconds timeout) {
        beast::get_lowest_layer(ws).expires_after(timeout);
        beast::get_lowest_layer(ws).async_connect(endpoint, [this, timeout](beast::error_code ec) {
            if (ec) {
                fail(ec);
                return;
            }
            beast::get_lowest_layer(ws).expires_never();
            // A move is a few dozen bytes: sent at once, not held for the last ACK.
            beast::error_code ignored;
            beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
            websocket::stream_base::timeout t;
            t.handshake_timeout = timeout;
            t.idle_timeout = timeout;
            t.keep_alive_pings = true;
            ws.set_option(t);
            ws.read_message_max(kMaxMessageBytes);
            ws.async_handshake(host, "/", [this](beast::error_code e) {
                if (e) {
                    fail(e);
                    return;
                }
                link = Link::open;
                read();
                if (!queue.empty()) {
                    write_next();
                } else if (close_asked) {
                    do_close();
                }
            });
        });
    }

    void read() {
        ws.async_read(buffer, [this](beast::error_code ec, std::size_t) {
            if (ec) {
                fail(ec);
                return;
            }
            Decoded d = decode(beast::buffers_to_string(buffer.data()));
            buffer.consume(buffer.size());
            if (!d.message || !from_server(*d.message)) {
                error = "the server sent a message this client cannot read";
                close_asked = true;
                if (queue.empty()) {
                    do_close();
                }
                return;
            }
            received.push_back(std::move(*d.message));
            read();
        });
    }

    void write_next() {
        ws.binary(queue.front().binary);
        ws.async_write(net::buffer(queue.front().text), [this](beast::error_code ec, std::size_t) {
            if (ec) {
                fail(ec);
                return;
            }
            queue.pop_front();
            if (!queue.empty()) {
                write_next();
            } else if (close_asked) {
                do_close();
            }
        });
    }

    void do_close() {
        if (closing || link != Link::open) {
            return;
        }
        closing = true;
        ws.async_close(websocket::close_code::normal, [this](beast::error_code ec) {
            if (ec) {
                fail(ec);
            }
        });
    }

    void push(Frame frame) {
        if (link == Link::closed || close_asked) {
            return;
        }
        queue.push_back(std::move(frame));
        if (link == Link::open && queue.size() == 1) {
            write_next();
        }
    }
};

Connection::Connection(const std::string& address, std::uint16_t port,
                       std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>()) {
    beast::error_code ec;
    const auto ip = net::ip::make_address(address, ec);
    if (ec) {
        impl_->link = Link::closed;
        impl_->error = "'" + address + "' is not an IP address";
        return;
    }
    impl_->host = address + ":" + std::to_string(port);
    impl_->start(tcp::endpoint(ip, port), timeout);
}

Connection::~Connection() = default;

void Connection::poll() {
    impl_->ioc.poll();
    if (impl_->ioc.stopped()) {
        impl_->ioc.restart();
    }
}

Link Connection::link() const {
    return impl_->link;
}

void Connection::send(const Message& message) {
    impl_->push({encode(message), false});
}

void Connection::send_raw(std::string text, bool binary) {
    impl_->push({std::move(text), binary});
}

std::vector<Message> Connection::take_received() {
    return std::exchange(impl_->received, {});
}

void Connection::close() {
    impl_->close_asked = true;
    if (impl_->queue.empty()) {
        impl_->do_close();
    }
}

void Connection::drop() {
    beast::error_code ignored;
    beast::get_lowest_layer(impl_->ws).socket().close(ignored);
    impl_->link = Link::closed;
    impl_->queue.clear();
}

int Connection::close_code() const {
    return impl_->code;
}

const std::string& Connection::error() const {
    return impl_->error;
}

} // namespace tessarin::online
