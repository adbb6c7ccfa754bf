/*
 * Accepts players on a loopback port the system picks, opens one connection to the server for
 * each, and copies bytes both ways in Asio callbacks on a single thread. Each accepted connection
 * and each finished read passes through when_flowing(), which is where a stall takes hold: the
 * continuation is parked in a list until flow() runs it. The flag and the list need no lock,
 * because stall() and flow() post their changes to the relay's thread and wait for them.
 */
#include "tests/online/support/stalling_relay.h"

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <functional>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace tessarin::online::testing {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;

struct StallingRelay::Impl {
    explicit Impl(std::uint16_t server_port)
        : server{net::ip::make_address("127.0.0.1"), server_port},
          acceptor(io, tcp::endpoint{net::ip::make_address("127.0.0.1"), 0}),
          port(acceptor.local_endpoint().port()) {
        accept();
        thread = std::thread([this] { io.run(); });
    }

    ~Impl() {
        // An accept is still pending, so run() would not return without the stop. The join must
        // finish before the members go, as a handler may be using them.
        io.stop();
        thread.join();
    }

    // Runs `next` now, or once the relay flows again; on the relay's thread only.
    void when_flowing(std::function<void()> next) {
        if (stalled) {
            held.push_back(std::move(next));
        } else {
            next();
        }
    }

    // Runs `change` on the relay's thread and returns once it has.
    void on_thread(std::function<void()> change) {
        std::promise<void> done;
        // Capturing by reference is sound because the caller blocks until set_value(). Calling
        // this from the relay's own thread would wait forever.
        net::post(io, [&] {
            change();
            done.set_value();
        });
        done.get_future().wait();
    }

    void accept() {
        acceptor.async_accept([this](error_code e, tcp::socket player) {
            if (e) {
                return;
            }
            // Shared because std::function needs a copyable closure and a socket can only be
            // moved.
            auto near = std::make_shared<tcp::socket>(std::move(player));
            when_flowing([this, near] { reach_server(near); });
            accept();
        });
    }

    void reach_server(const std::shared_ptr<tcp::socket>& near) {
        auto far = std::make_shared<tcp::socket>(io);
        far->async_connect(server, [this, near, far](error_code e) {
            if (e) {
                error_code ignored;
                near->close(ignored);
                return;
            }
            pass(near, far);
            pass(far, near);
        });
    }

    static void end(tcp::socket& a, tcp::socket& b) {
        error_code ignored;
        a.close(ignored);
        b.close(ignored);
    }

    // Carries what `from` sends to `to`, a read at a time; an end or error on either side
    // closes both, as the network passes a close on.
    void pass(const std::shared_ptr<tcp::socket>& from, const std::shared_ptr<tcp::socket>& to) {
        auto buffer = std::make_shared<std::array<char, 16384>>();
        from->async_read_some(
            net::buffer(*buffer), [this, from, to, buffer](error_code e, std::size_t n) {
                // The read's error is captured with its data, so a close seen during a stall waits
                // as well. The next read starts after this write ends, which keeps the bytes in
                // order and at most 16384 of them parked per direction.
                when_flowing([this, from, to, buffer, e, n] {
                    if (e) {
                        end(*from, *to);
                        return;
                    }
                    net::async_write(*to, net::buffer(*buffer, n),
                                     [this, from, to, buffer](error_code w, std::size_t) {
                                         if (w) {
                                             end(*from, *to);
                                             return;
                                         }
                                         pass(from, to);
                                     });
                });
            });
    }

    // Declared before the acceptor and the held closures, so it outlives the sockets they own.
    net::io_context io;
    tcp::endpoint server;
    tcp::acceptor acceptor;
    std::uint16_t port;
    bool stalled = false;
    std::vector<std::function<void()>> held;
    std::thread thread;
};

StallingRelay::StallingRelay(std::uint16_t server_port)
    : impl_(std::make_unique<Impl>(server_port)) {}

StallingRelay::~StallingRelay() = default;

std::uint16_t StallingRelay::port() const {
    return impl_->port;
}

void StallingRelay::stall() {
    impl_->on_thread([this] { impl_->stalled = true; });
}

void StallingRelay::flow() {
    impl_->on_thread([this] {
        impl_->stalled = false;
        for (auto& next : std::exchange(impl_->held, {})) {
            next();
        }
    });
}

} // namespace tessarin::online::testing
