#pragma once

// A scripted player's WebSocket to a tessarin-server on 127.0.0.1, on the benchmark's one
// event loop: connect and handshake, messages written in order, each message read handed on.
// open() makes a new line (ending the one before); completions of an older line do nothing.
// And the move a scripted player makes.

#include "online/client/online_game.h"
#include "online/protocol/messages.h"

#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace tessarin::bench {

class PlayerLine {
public:
    struct Handlers {
        std::function<void()> opened;                         // connected and handshaken
        std::function<void(const online::Message&)> received; // each message read
        std::function<void()> broke;                          // failed or cut, not by end()
    };

    PlayerLine(boost::asio::io_context& ioc, Handlers handlers);
    ~PlayerLine();
    PlayerLine(const PlayerLine&) = delete;
    PlayerLine& operator=(const PlayerLine&) = delete;

    // A new line to 127.0.0.1:port; connecting may take `patience`.
    void open(std::uint16_t port, std::chrono::seconds patience);
    // Queued behind what is being written; dropped while no line is open.
    void send(const online::Message& message);
    // Ends the line; `broke` is not called for it.
    void end();
    bool is_open() const { return open_; }

private:
    using Stream = boost::beast::websocket::stream<boost::beast::tcp_stream>;
    void write_next();
    void read();
    void fail(int line);

    boost::asio::io_context& ioc_;
    Handlers handlers_;
    std::unique_ptr<Stream> ws_;
    boost::beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    bool open_ = false;
    int line_ = 0; // one per line: completions of an older one do nothing
};

// The scripted move of `side` (0: the inviter, who steps along the row; 1: the friend, along
// the column) on the game it is shown: a take where the pointer is on a stone, else a step.
online::Move next_move(const online::OnlineGame& game, int side);

} // namespace tessarin::bench
