#pragma once

// The desktop connection's inside (connection_beast.cpp): what the game's side sees of a line
// (LineState), and the WebSocket that carries it over a stream of Beast's, plain TCP or TLS
// over it (WebSocketWire). One implementation for both: the TLS wire (connection_tls.cpp) adds
// only its handshake and how it names its failures.

#include "online/client/connection.h"
#include "online/protocol/codec.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility> // before Asio: its C++20 parts use std::exchange
#include <vector>

namespace tessarin::online::wire {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

struct LineState {
    struct Frame {
        std::string text;
        bool binary = false;
    };
    std::deque<Frame> queue; // the first one is being written while the line is open
    std::vector<Message> received;
    Link link = Link::connecting;
    bool opened = false; // the line was open once
    bool close_asked = false;
    bool closing = false;
    int code = 0;
    std::string error;
};

// Where the line goes: the name (for the Host header and the certificate) and the addresses
// it stands for.
struct Target {
    std::string host; // a name, an IPv4 address or an IPv6 address without brackets
    std::uint16_t port = 0;
    std::vector<tcp::endpoint> endpoints;
};

class Wire {
public:
    virtual ~Wire() = default;
    virtual void start() = 0;
    virtual void write_next() = 0;
    virtual void close() = 0;
    virtual void drop() = 0;
};

// The WebSocket over `Layer` (beast::tcp_stream, or a TLS stream over one). The handlers hold
// `this`: the wire lives as long as the connection and its io_context.
template <typename Layer>
class WebSocketWire : public Wire {
public:
    template <typename... LayerArguments>
    WebSocketWire(LineState& state, Target target, std::chrono::milliseconds timeout,
                  LayerArguments&&... layer)
        : state_(state), target_(std::move(target)), timeout_(timeout),
          ws_(std::forward<LayerArguments>(layer)...) {}

    void start() override {
        auto& tcp_layer = beast::get_lowest_layer(ws_);
        tcp_layer.expires_after(timeout_);
        tcp_layer.async_connect(target_.endpoints, [this](beast::error_code ec, const auto&) {
            if (ec) {
                fail(ec);
                return;
            }
            // A move is a few dozen bytes: sent at once, not held for the last ACK.
            beast::error_code ignored;
            beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
            secure([this](beast::error_code e) {
                if (e) {
                    fail(e);
                    return;
                }
                beast::get_lowest_layer(ws_).expires_never();
                handshake();
            });
        });
    }

    void write_next() override {
        ws_.binary(state_.queue.front().binary);
        ws_.async_write(net::buffer(state_.queue.front().text),
                        [this](beast::error_code ec, std::size_t) {
                            if (ec) {
                                fail(ec);
                                return;
                            }
                            state_.queue.pop_front();
                            if (!state_.queue.empty()) {
                                write_next();
                            } else if (state_.close_asked) {
                                close();
                            }
                        });
    }

    void close() override {
        if (state_.closing || state_.link != Link::open) {
            return;
        }
        state_.closing = true;
        ws_.async_close(websocket::close_code::normal, [this](beast::error_code ec) {
            if (ec) {
                fail(ec);
            }
        });
    }

    void drop() override {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

protected:
    // The step between the TCP connection and the WebSocket handshake (TLS's handshake);
    // calls `done` when it is over.
    virtual void secure(std::function<void(beast::error_code)> done) { done({}); }
    // The text for a failure.
    virtual std::string describe(beast::error_code ec) { return ec.message(); }

    websocket::stream<Layer>& ws() { return ws_; }
    const Target& target() const { return target_; }
    std::chrono::milliseconds timeout() const { return timeout_; }

private:
    void fail(beast::error_code ec) {
        if (state_.link == Link::closed) {
            return;
        }
        state_.link = Link::closed;
        state_.code = ws_.reason().code;
        // The own close ends the pending read as aborted: that is a close, not a fault. So is
        // whatever follows the server's close frame: through a proxy the line often ends
        // before the close handshake is over (the answer meets a broken pipe, or the TLS
        // stream ends without its own goodbye, which Beast reports as truncated).
        if (ec != websocket::error::closed && ec != net::error::operation_aborted &&
            state_.code == 0) {
            state_.error = describe(ec);
        }
        state_.queue.clear();
    }

    void handshake() {
        websocket::stream_base::timeout t;
        t.handshake_timeout = timeout_;
        t.idle_timeout = timeout_;
        t.keep_alive_pings = true;
        ws_.set_option(t);
        ws_.read_message_max(kMaxMessageBytes);
        const bool v6 = target_.host.find(':') != std::string::npos;
        const std::string host =
            (v6 ? "[" + target_.host + "]" : target_.host) + ":" + std::to_string(target_.port);
        ws_.async_handshake(host, "/", [this](beast::error_code e) {
            if (e) {
                fail(e);
                return;
            }
            state_.link = Link::open;
            state_.opened = true;
            read();
            if (!state_.queue.empty()) {
                write_next();
            } else if (state_.close_asked) {
                close();
            }
        });
    }

    void read() {
        ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
            if (ec) {
                fail(ec);
                return;
            }
            Decoded d = decode(beast::buffers_to_string(buffer_.data()));
            buffer_.consume(buffer_.size());
            if (!d.message || !from_server(*d.message)) {
                state_.error = "the server sent a message this client cannot read";
                state_.close_asked = true;
                if (state_.queue.empty()) {
                    close();
                }
                return;
            }
            state_.received.push_back(std::move(*d.message));
            read();
        });
    }

    LineState& state_;
    Target target_;
    std::chrono::milliseconds timeout_;
    websocket::stream<Layer> ws_;
    beast::flat_buffer buffer_;
};

// A wss:// line (connection_tls.cpp).
std::unique_ptr<Wire> make_tls_wire(net::io_context& ioc, LineState& state, Target target,
                                    std::chrono::milliseconds timeout);

} // namespace tessarin::online::wire
