#include "bench/online/player_line.h"

#include "online/protocol/codec.h"

#include <boost/asio/ip/tcp.hpp>
#include <utility> // before Asio: its C++20 parts use std::exchange

namespace tessarin::bench {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

PlayerLine::PlayerLine(net::io_context& ioc, Handlers handlers)
    : ioc_(ioc), handlers_(std::move(handlers)) {}

PlayerLine::~PlayerLine() {
    end();
}

void PlayerLine::open(std::uint16_t port, std::chrono::seconds patience) {
    end();
    ws_ = std::make_unique<Stream>(ioc_);
    const int mine = line_;
    const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), port);
    beast::get_lowest_layer(*ws_).expires_after(patience);
    beast::get_lowest_layer(*ws_).async_connect(endpoint, [this, mine, port](beast::error_code ec) {
        if (mine != line_) {
            return;
        }
        if (ec) {
            fail(mine);
            return;
        }
        // From here the WebSocket's own timeouts (handshake, pings, silence) take over.
        beast::get_lowest_layer(*ws_).expires_never();
        ws_->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        beast::error_code ignored;
        beast::get_lowest_layer(*ws_).socket().set_option(tcp::no_delay(true), ignored);
        ws_->read_message_max(online::kMaxMessageBytes);
        ws_->async_handshake("127.0.0.1:" + std::to_string(port), "/",
                             [this, mine](beast::error_code e) {
                                 if (mine != line_) {
                                     return;
                                 }
                                 if (e) {
                                     fail(mine);
                                     return;
                                 }
                                 open_ = true;
                                 read();
                                 handlers_.opened();
                             });
    });
}

void PlayerLine::send(const online::Message& message) {
    if (!open_) {
        return;
    }
    queue_.push_back(online::encode(message));
    if (queue_.size() == 1) {
        write_next();
    }
}

void PlayerLine::end() {
    ++line_;
    open_ = false;
    queue_.clear();
    buffer_.consume(buffer_.size());
    if (ws_) {
        beast::error_code ignored;
        beast::get_lowest_layer(*ws_).socket().close(ignored);
    }
}

void PlayerLine::fail(int line) {
    if (line != line_) {
        return;
    }
    end();
    handlers_.broke();
}

void PlayerLine::write_next() {
    const int mine = line_;
    ws_->async_write(net::buffer(queue_.front()), [this, mine](beast::error_code ec, std::size_t) {
        if (mine != line_) {
            return;
        }
        if (ec) {
            fail(mine);
            return;
        }
        queue_.pop_front();
        if (!queue_.empty()) {
            write_next();
        }
    });
}

void PlayerLine::read() {
    const int mine = line_;
    ws_->async_read(buffer_, [this, mine](beast::error_code ec, std::size_t) {
        if (mine != line_) {
            return;
        }
        if (ec) {
            fail(mine);
            return;
        }
        const online::Decoded d = online::decode(beast::buffers_to_string(buffer_.data()));
        buffer_.consume(buffer_.size());
        if (d.message) {
            handlers_.received(*d.message);
        }
        // The handler may have ended this line or opened another.
        if (mine == line_ && open_) {
            read();
        }
    });
}

online::Move next_move(const online::OnlineGame& game, int side) {
    const auto& shown = game.shown();
    if (shown.feld(shown.spalte, shown.zeile) != 0) {
        return online::Move::take;
    }
    return side == 0 ? online::Move::right : online::Move::down;
}

} // namespace tessarin::bench
