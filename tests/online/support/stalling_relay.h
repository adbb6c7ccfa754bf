#pragma once

// A TCP relay on 127.0.0.1 in front of a server port, standing for the network between a player
// and the server: while it stalls, nothing passes either way, not even a close, and a new
// connection reaches nothing; when it flows again, everything held goes on in order. It runs
// on a thread of its own, so that it keeps relaying while the test waits.

#include <cstdint>
#include <memory>

namespace tessarin::online::testing {

class StallingRelay {
public:
    explicit StallingRelay(std::uint16_t server_port);
    ~StallingRelay();
    StallingRelay(const StallingRelay&) = delete;
    StallingRelay& operator=(const StallingRelay&) = delete;

    // The port the players connect to.
    std::uint16_t port() const;
    // Both return once the relay does so.
    void stall();
    void flow();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessarin::online::testing
