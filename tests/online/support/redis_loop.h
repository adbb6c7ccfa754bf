#pragma once

// A test's io_context for Redis clients, run in bounded loops until what is awaited has
// happened (a test failure naming it at the deadline), with clients connected and ready and
// commands whose answers are awaited.

#include "server/store/redis_client.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tessarin::online::testing {

class RedisLoop {
public:
    boost::asio::io_context io;

    // Runs the loop until `done` holds; at the deadline a failure naming `what`.
    bool run_until(const std::function<bool()>& done, const std::string& what,
                   std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "timed out after " << limit.count() << " ms waiting for " << what;
                return false;
            }
            io.run_for(std::chrono::milliseconds(5));
            if (io.stopped()) {
                io.restart();
            }
        }
        return true;
    }

    // Lets the loop run for a while (to pace a poll).
    void run_for(std::chrono::milliseconds time) {
        boost::asio::steady_timer timer(io, time);
        bool fired = false;
        timer.async_wait([&](boost::system::error_code) { fired = true; });
        run_until([&] { return fired; }, "a timer", time + std::chrono::seconds(10));
    }

    // A client of redis://... connected and ready (a test failure otherwise).
    std::unique_ptr<server::store::RedisClient> ready_client(const std::string& url) {
        const server::store::ParsedRedisUrl parsed = server::store::parse_redis_url(url);
        EXPECT_TRUE(parsed.error.empty()) << parsed.error;
        auto client = std::make_unique<server::store::RedisClient>(io, parsed.url);
        bool ready = false;
        client->connect([&](server::store::RedisResult r) {
            EXPECT_TRUE(r.ok()) << to_string(r.error) << ": " << r.message;
            ready = true;
        });
        run_until([&] { return ready; }, "the client to connect");
        return client;
    }

    // One command, its answer awaited.
    server::store::RedisResult call(server::store::RedisClient& client,
                                    std::vector<std::string> args) {
        const std::string name = args.empty() ? "" : args.front();
        bool done = false;
        server::store::RedisResult result;
        client.command(std::move(args), [&](server::store::RedisResult r) {
            result = std::move(r);
            done = true;
        });
        run_until([&] { return done; }, "the answer to " + name);
        return result;
    }

    // What a call that takes a callback of one argument calls it with, awaited.
    template <typename Result, typename Call>
    Result await(Call call, const std::string& what) {
        bool done = false;
        Result result;
        call([&](Result r) {
            result = std::move(r);
            done = true;
        });
        run_until([&] { return done; }, what);
        return result;
    }
};

} // namespace tessarin::online::testing
