#pragma once

// Asynchronous Redis clients on the server's own boost::asio::io_context (no threads of their
// own): RedisClient sends commands, pipelined (replies come in the order asked, one write in
// flight, the rest queued); RedisSubscriber holds a connection of its own for SUBSCRIBE and
// PSUBSCRIBE and hands every message to a handler.
//
// Every callback is called exactly once: with the reply, or with an error (RedisResult::error)
// when Redis answers with an error reply, the connection is refused or times out, the line is
// lost (every pending callback then gets that error), or the owner closes or destroys the
// client (pending callbacks get `aborted`, before close() or the destructor returns; nothing is
// called after). A client connects once: to reconnect, make a new one with the same url() and
// options(). The io_context must outlive the client.

#include "server/store/redis_url.h"
#include "server/store/resp.h"

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessarin::server::store {

enum class RedisErrc {
    none,
    redis,          // Redis answered with an error reply (message: its text)
    refused,        // nothing listens at host:port
    timeout,        // not connected and answered within RedisOptions::connect_timeout
    connect_failed, // any other failure to connect
    rejected,       // Redis refused AUTH, SELECT or the first PING (wrong password, bad db, ...)
    lost,           // the connection ended (Redis stopped, the line broke)
    protocol,       // Redis sent bytes that are no RESP2 reply, or a reply nobody asked for
    aborted,        // the owner closed or destroyed the client
    not_connected,  // the client is not open: never connected, or ended already
    bad_command,    // a command this client does not send (empty, or SUBSCRIBE on RedisClient)
};

const char* to_string(RedisErrc error);

struct RedisResult {
    RedisErrc error = RedisErrc::none;
    std::string message; // what went wrong, for people; names the server by url().describe()
    Reply reply;         // the reply (also the error reply when error == redis)

    bool ok() const { return error == RedisErrc::none; }
    explicit operator bool() const { return ok(); }
    // What went wrong, for people: the message, else the error's name.
    std::string why() const { return message.empty() ? std::string(to_string(error)) : message; }
};

using RedisCallback = std::function<void(RedisResult)>;

struct RedisMessage {
    std::string pattern; // the PSUBSCRIBE pattern it matched; empty for SUBSCRIBE
    std::string channel;
    std::string payload;
};

struct RedisOptions {
    // From connect() until Redis has answered the connection's first commands.
    std::chrono::milliseconds connect_timeout{5000};
};

enum class RedisState {
    idle,       // made, connect() not called
    connecting, // TCP connect, then AUTH / SELECT / PING answered
    ready,      // connected and answered
    failed,     // did not get ready (refused, timeout, rejected, lost while connecting)
    lost,       // was ready, then the line was lost or Redis sent garbage
    closed,     // closed by its owner
};

const char* to_string(RedisState state);

namespace detail {
class RedisLink;
}

class RedisClient {
public:
    RedisClient(boost::asio::io_context& io, RedisUrl url, RedisOptions options = {});
    ~RedisClient(); // close()
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    // Connects, sends AUTH (with the user when there is one) when the URL has a password,
    // SELECT when its db is not 0, and PING; on_ready gets the PING's answer or the error.
    // Commands may be sent at once after: they go out after these.
    void connect(RedisCallback on_ready);
    // One command, e.g. {"SET", key, value, "NX", "PX", "5000"}; arguments are binary-safe.
    // On a client that is not connecting or ready, `done` is called at once (not_connected).
    void command(std::vector<std::string> args, RedisCallback done);
    // Called once when a ready connection is lost (after the pending callbacks got the error);
    // not when the owner closes it.
    void on_lost(std::function<void(const RedisResult&)> handler);
    // Ends the connection; pending callbacks get `aborted` before this returns.
    void close();

    RedisState state() const;
    // Why the client ended (failed, lost, closed); empty before.
    const std::string& last_error() const;
    // Commands sent or queued and not yet answered.
    std::size_t pending() const;
    const RedisUrl& url() const;
    const RedisOptions& options() const;

private:
    std::shared_ptr<detail::RedisLink> link_;
};

class RedisSubscriber {
public:
    RedisSubscriber(boost::asio::io_context& io, RedisUrl url, RedisOptions options = {});
    ~RedisSubscriber(); // close()
    RedisSubscriber(const RedisSubscriber&) = delete;
    RedisSubscriber& operator=(const RedisSubscriber&) = delete;

    void connect(RedisCallback on_ready);
    // Every message of the channels and patterns subscribed to, in the order Redis sent them.
    void on_message(std::function<void(const RedisMessage&)> handler);
    void on_lost(std::function<void(const RedisResult&)> handler);

    // `done` is called when Redis has confirmed every channel (or pattern) named, with the
    // last confirmation; the lists must not be empty.
    void subscribe(std::vector<std::string> channels, RedisCallback done);
    void psubscribe(std::vector<std::string> patterns, RedisCallback done);
    void unsubscribe(std::vector<std::string> channels, RedisCallback done);
    void punsubscribe(std::vector<std::string> patterns, RedisCallback done);
    // PING in subscribed mode (the reply is ["pong", ""]): that the line still answers.
    void ping(RedisCallback done);
    void close();

    RedisState state() const;
    const std::string& last_error() const;
    std::size_t pending() const;
    const RedisUrl& url() const;
    const RedisOptions& options() const;

private:
    void send(const char* verb, std::vector<std::string> names, RedisCallback done);
    std::shared_ptr<detail::RedisLink> link_;
};

} // namespace tessarin::server::store
