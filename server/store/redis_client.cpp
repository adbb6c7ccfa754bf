// The Redis clients on Asio (redis_client.h): one RedisLink per connection, shared by the
// client object and the handlers Asio holds, so that a handler that runs after the client was
// destroyed finds the link still there, sees it ended and does nothing.

#include "server/store/redis_client.h"

#include <algorithm>
#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <cctype>
#include <deque>

namespace tessarin::server::store {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// The names are string literals, so the pointer stays valid. "?" is reached only by a value
// outside the enum.
const char* to_string(RedisErrc error) {
    switch (error) {
    case RedisErrc::none:
        return "none";
    case RedisErrc::redis:
        return "redis";
    case RedisErrc::refused:
        return "refused";
    case RedisErrc::timeout:
        return "timeout";
    case RedisErrc::connect_failed:
        return "connect_failed";
    case RedisErrc::rejected:
        return "rejected";
    case RedisErrc::lost:
        return "lost";
    case RedisErrc::protocol:
        return "protocol";
    case RedisErrc::aborted:
        return "aborted";
    case RedisErrc::not_connected:
        return "not_connected";
    case RedisErrc::bad_command:
        return "bad_command";
    }
    return "?";
}

const char* to_string(RedisState state) {
    switch (state) {
    case RedisState::idle:
        return "idle";
    case RedisState::connecting:
        return "connecting";
    case RedisState::ready:
        return "ready";
    case RedisState::failed:
        return "failed";
    case RedisState::lost:
        return "lost";
    case RedisState::closed:
        return "closed";
    }
    return "?";
}

namespace {

RedisResult failure(RedisErrc error, std::string message) {
    return {error, std::move(message), {}};
}

// An error reply still arrived on a working connection: it becomes the result of its command and
// ends nothing here. Its text is copied, so that both the message and the reply hold it.
RedisResult result_of(Reply reply) {
    if (reply.is_error()) {
        std::string text = reply.text;
        return {RedisErrc::redis, std::move(text), std::move(reply)};
    }
    return {RedisErrc::none, {}, std::move(reply)};
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// No state follows these three: connect() starts only from idle, and end() and close() leave an
// ended state as it is. Handlers that run late test this first.
bool ended(RedisState s) {
    return s == RedisState::failed || s == RedisState::lost || s == RedisState::closed;
}

} // namespace

namespace detail {

// One connection, from idle over connecting to ready, or to one of the ended states. Each command
// goes into the output and the pending queue together, and Redis answers in order, so the front of
// the queue is the command a reply belongs to. Reads, writes and the timer hold a shared pointer
// to the link and so keep it alive until they complete. There is no lock: the calls and the
// handlers must not run at the same time.
class RedisLink : public std::enable_shared_from_this<RedisLink> {
public:
    RedisLink(net::io_context& io, RedisUrl url, RedisOptions options, bool subscriber)
        : url_(std::move(url)), options_(options), subscriber_(subscriber), socket_(io),
          timer_(io) {}

    const RedisUrl& url() const { return url_; }
    const RedisOptions& options() const { return options_; }
    RedisState state() const { return state_; }
    const std::string& last_error() const { return last_error_; }
    std::size_t pending() const { return pending_.size(); }
    void on_lost(std::function<void(const RedisResult&)> h) { on_lost_ = std::move(h); }
    void on_message(std::function<void(const RedisMessage&)> h) { on_message_ = std::move(h); }

    void connect(RedisCallback on_ready) {
        // A link is used for one connection only; this call fails without harming the one that
        // exists.
        if (state_ != RedisState::idle) {
            on_ready(
                failure(RedisErrc::not_connected,
                        where() + ": connect() again; a client connects once, make a new one"));
            return;
        }
        boost::system::error_code ec;
        // No name lookup is done: apart from "localhost", the host must be written as an IP
        // address. The error code keeps a bad one from throwing, and the callback then runs before
        // connect() returns.
        const auto address = url_.host == "localhost" ? net::ip::make_address("127.0.0.1")
                                                      : net::ip::make_address(url_.host, ec);
        if (ec) {
            state_ = RedisState::failed;
            last_error_ = where() + ": host is not an IP address";
            on_ready(failure(RedisErrc::connect_failed, last_error_));
            return;
        }
        state_ = RedisState::connecting;
        // The handshake is queued before the socket is open; flush() holds it back until
        // on_connect(). The order matters: Redis may refuse SELECT and PING until AUTH has passed.
        if (!url_.password.empty()) {
            std::vector<std::string> auth{"AUTH"};
            // Without a user the password goes alone, the form of AUTH that means the default
            // user.
            if (!url_.user.empty()) {
                auth.push_back(url_.user);
            }
            auth.push_back(url_.password);
            enqueue(auth, 1, Kind::handshake, "AUTH", nullptr);
        }
        if (url_.db != 0) {
            const std::string db = std::to_string(url_.db);
            enqueue({"SELECT", db}, 1, Kind::handshake, "SELECT " + db, nullptr);
        }
        // PING goes last, so its answer proves that the steps before it were accepted. It carries
        // on_ready, and commands sent while connecting line up behind it.
        enqueue({"PING"}, 1, Kind::ready, "PING", std::move(on_ready));

        timer_.expires_after(options_.connect_timeout);
        // The time covers the handshake as well as the connect, since only the answer to PING
        // cancels the timer. The state is tested too: a timer that ran out just before it was
        // cancelled still arrives without an error.
        timer_.async_wait([self = shared_from_this()](boost::system::error_code e) {
            if (!e && self->state_ == RedisState::connecting) {
                self->end(RedisState::failed, RedisErrc::timeout,
                          self->where() + ": not connected and answered within " +
                              std::to_string(self->options_.connect_timeout.count()) + " ms");
            }
        });
        socket_.async_connect(
            tcp::endpoint(address, url_.port),
            [self = shared_from_this()](boost::system::error_code e) { self->on_connect(e); });
    }

    // A command answered by `replies` replies (SUBSCRIBE a b: two); `done` gets the last.
    void send(std::vector<std::string> args, std::size_t replies, RedisCallback done) {
        // Commands are taken while connecting and wait their turn. In the other states the
        // callback gets its failure before send() returns, so a caller must be ready for that.
        if (state_ != RedisState::connecting && state_ != RedisState::ready) {
            done(failure(RedisErrc::not_connected,
                         where() + ": " +
                             (state_ == RedisState::idle
                                  ? std::string("not connected (call connect() first)")
                                  : "the connection has ended (" + last_error_ + ")")));
            return;
        }
        enqueue(args, replies, Kind::user, {}, std::move(done));
    }

    // By the owner: pending callbacks get `aborted` now, and no handler is called after.
    void close() {
        // Keeps the link alive to the end of this call, as a callback below may destroy the client
        // that owns it.
        const auto self = shared_from_this();
        if (!ended(state_)) {
            state_ = RedisState::closed;
            last_error_ = where() + ": closed by its owner";
            shut();
        }
        // Dropped before the pending callbacks run, so an owner that closes the link gets no
        // on_lost call for it.
        on_lost_ = nullptr;
        on_message_ = nullptr;
        // Runs for a link that had already ended, too: when a callback inside end() closes the
        // client, this empties what is left of the queue.
        fail_pending(RedisErrc::aborted, where() + ": closed with the command unanswered");
    }

    std::string where() const { return "redis at " + url_.describe(); }

private:
    // An error reply to a handshake or ready command ends the connection; one to a user command
    // goes to its callback. The answer to the ready command also makes the link ready.
    enum class Kind { user, handshake, ready };
    struct Pending {
        RedisCallback done;
        // Replies still to come before the command counts as answered, at least 1.
        std::size_t replies = 1;
        Kind kind = Kind::user;
        std::string what; // the handshake's command, for messages (never the password)
    };

    void enqueue(const std::vector<std::string>& args, std::size_t replies, Kind kind,
                 std::string what, RedisCallback done) {
        // Bytes and queue entry are added together, in the same order. A command written without
        // its entry would shift each later answer to the wrong callback.
        append_command(out_, args);
        pending_.push_back({std::move(done), replies, kind, std::move(what)});
        flush();
    }

    void on_connect(boost::system::error_code ec) {
        if (state_ != RedisState::connecting) {
            return; // timed out or closed meanwhile
        }
        if (ec) {
            if (ec == net::error::connection_refused) {
                end(RedisState::failed, RedisErrc::refused, where() + ": connection refused");
            } else {
                end(RedisState::failed, RedisErrc::connect_failed,
                    where() + ": cannot connect (" + ec.message() + ")");
            }
            return;
        }
        boost::system::error_code ignored;
        // Sends small commands at once instead of letting TCP hold them back to fill a packet. A
        // failure costs only speed and is ignored.
        socket_.set_option(tcp::no_delay(true), ignored);
        // Must be set before flush(), which writes nothing until then; this flush sends the
        // handshake.
        connected_ = true;
        read();
        flush();
    }

    void flush() {
        // One write at a time: overlapping writes on one socket could mix their bytes. Commands
        // that come meanwhile gather in out_, and the handler's flush() sends them together.
        if (writing_ || !connected_ || out_.empty() || ended(state_)) {
            return;
        }
        writing_ = true;
        // Asio reads the buffer until the write completes, so it must not change or move. New
        // commands are therefore appended to the other string.
        in_flight_.swap(out_);
        out_.clear();
        net::async_write(socket_, net::buffer(in_flight_),
                         [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                             self->writing_ = false;
                             self->in_flight_.clear();
                             if (ended(self->state_)) {
                                 return;
                             }
                             if (ec) {
                                 self->line_lost("while writing (" + ec.message() + ")");
                                 return;
                             }
                             self->flush();
                         });
    }

    void read() {
        // One read is out at a time. on_read() starts the next only after it has dealt with the
        // replies in this chunk, so the buffer is free again.
        socket_.async_read_some(
            net::buffer(read_buffer_),
            [self = shared_from_this()](boost::system::error_code ec, std::size_t n) {
                self->on_read(ec, n);
            });
    }

    void on_read(boost::system::error_code ec, std::size_t n) {
        if (ended(state_)) {
            return;
        }
        if (ec) {
            line_lost(ec == net::error::eof ? std::string("(Redis closed it)")
                                            : "(" + ec.message() + ")");
            return;
        }
        // A chunk need not match replies: it can hold several, or a piece of one. The loop takes
        // the whole ones, and the parser goes on with the rest when more bytes come.
        parser_.feed(std::string_view(read_buffer_.data(), n));
        Reply reply;
        for (;;) {
            const RespParser::Status status = parser_.next(reply);
            if (status == RespParser::Status::incomplete) {
                break;
            }
            if (status == RespParser::Status::error) {
                // After a protocol error the place where the next reply starts is unknown, so the
                // connection cannot be used further.
                end(state_ == RedisState::ready ? RedisState::lost : RedisState::failed,
                    RedisErrc::protocol, where() + ": " + parser_.error());
                return;
            }
            dispatch(std::move(reply));
            // A callback may have closed the link; the replies left in the parser are then
            // dropped, as their commands were already failed.
            if (ended(state_)) {
                return;
            }
        }
        read();
    }

    void line_lost(const std::string& how) {
        // A line that breaks before the link was ready counts as failed, one that breaks later as
        // lost. Only the second leads to on_lost; in the first case on_ready gets the error.
        end(state_ == RedisState::ready ? RedisState::lost : RedisState::failed, RedisErrc::lost,
            where() + ": connection lost " + how);
    }

    // In a subscriber: a message (not an answer) goes to the handler.
    bool routed(const Reply& reply) {
        // In an ordinary client, an array that starts with "message" is just an answer, such as a
        // list read from a key.
        if (!subscriber_ || !reply.is_array()) {
            return false;
        }
        const auto& e = reply.elements;
        RedisMessage message;
        // A message has a channel and a payload; a pmessage has the pattern in front of them.
        // Confirmations of SUBSCRIBE are arrays as well, but start with another word and go on to
        // the pending queue.
        if (e.size() == 3 && e[0].is_string("message")) {
            message = {{}, e[1].text, e[2].text};
        } else if (e.size() == 4 && e[0].is_string("pmessage")) {
            message = {e[1].text, e[2].text, e[3].text};
        } else {
            return false;
        }
        if (on_message_) {
            // Clearing or replacing on_message_ while it runs would destroy the function being
            // executed, so a copy is called.
            const auto handler = on_message_; // the handler may replace it or close the link
            handler(message);
        }
        // Also true without a handler: the message is dropped, and must not be taken for the
        // answer to a pending command.
        return true;
    }

    void dispatch(Reply reply) {
        if (routed(reply)) {
            return;
        }
        if (pending_.empty()) {
            end(state_ == RedisState::ready ? RedisState::lost : RedisState::failed,
                RedisErrc::protocol, where() + ": a reply no command asked for");
            return;
        }
        Pending& front = pending_.front();
        // A refused AUTH, SELECT or PING fails the whole connection. end() passes the reason to
        // the waiting callbacks, on_ready among them.
        if (front.kind != Kind::user && reply.is_error()) {
            end(RedisState::failed, RedisErrc::rejected,
                where() + ": " + front.what + " refused: " + reply.text);
            return;
        }
        // SUBSCRIBE a b waits for two replies: the first lowers the count from 2 to 1, the second
        // reaches the callback. An error answers the whole command at once, whatever the count.
        if (!reply.is_error() && front.replies > 1) {
            --front.replies;
            return;
        }
        // Taken out of the queue before its callback runs. The callback may close the link, which
        // fails what is still queued, and this command would otherwise be called a second time.
        Pending answered = std::move(front);
        pending_.pop_front();
        if (answered.kind == Kind::ready) {
            // Set before the callback, so that on_ready already sees a ready client.
            state_ = RedisState::ready;
            timer_.cancel();
        }
        if (answered.done) {
            answered.done(result_of(std::move(reply)));
        }
    }

    // The connection ends for `state`: every pending callback gets `error`, in order.
    void end(RedisState state, RedisErrc error, std::string message) {
        if (ended(state_)) {
            return;
        }
        // A callback below may destroy the client; this keeps the link until the function is done.
        const auto self = shared_from_this();
        const bool was_ready = state_ == RedisState::ready;
        // The new state comes before any callback, so a command sent from one is refused rather
        // than queued on a dead line.
        state_ = state;
        last_error_ = message;
        shut();
        fail_pending(error, message);
        // Comes after the pending callbacks, and only for a link that had been ready. If one of
        // them closed the client, on_lost_ is empty by now and nothing is called.
        if (was_ready && state_ == RedisState::lost && on_lost_) {
            // Moved out first, so the handler may set another or close the link without destroying
            // itself. The explicit null is needed because a moved-from function may still hold
            // something.
            const auto handler = std::move(on_lost_);
            on_lost_ = nullptr;
            handler(failure(error, message));
        }
        on_message_ = nullptr;
    }

    // One at a time from the queue itself: a callback that closes or destroys the client
    // leaves the rest to close(), which gives them `aborted`; none is called twice.
    void fail_pending(RedisErrc error, const std::string& message) {
        while (!pending_.empty()) {
            Pending p = std::move(pending_.front());
            pending_.pop_front();
            // AUTH and SELECT are queued without a callback.
            if (p.done) {
                p.done(failure(error, message));
            }
        }
    }

    void shut() {
        timer_.cancel();
        // Errors are ignored, as the socket may never have been connected. Closing makes the
        // operations that are out complete; their handlers see the ended state and return.
        boost::system::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        connected_ = false;
        // in_flight_ is left alone: a write that is out may still refer to it, and its handler
        // clears it.
        out_.clear();
    }

    RedisUrl url_;
    RedisOptions options_;
    bool subscriber_;
    tcp::socket socket_;
    net::steady_timer timer_;
    RedisState state_ = RedisState::idle;
    std::string last_error_;
    bool connected_ = false;
    bool writing_ = false;
    std::string out_;       // commands not yet written
    std::string in_flight_; // the write in flight
    // The size of one read, not a limit on a reply: longer ones are put together by the parser
    // over several reads.
    std::array<char, 16 * 1024> read_buffer_{};
    RespParser parser_;
    std::deque<Pending> pending_;
    std::function<void(const RedisResult&)> on_lost_;
    std::function<void(const RedisMessage&)> on_message_;
};

} // namespace detail

RedisClient::RedisClient(net::io_context& io, RedisUrl url, RedisOptions options)
    : link_(std::make_shared<detail::RedisLink>(io, std::move(url), options, false)) {}

RedisClient::~RedisClient() {
    // Fails the pending commands with aborted before the client is gone. The link itself can live
    // a little longer, held by handlers that Asio has yet to run.
    link_->close();
}

void RedisClient::connect(RedisCallback on_ready) {
    link_->connect(std::move(on_ready));
}

void RedisClient::command(std::vector<std::string> args, RedisCallback done) {
    if (args.empty()) {
        done(failure(RedisErrc::bad_command, link_->where() + ": an empty command"));
        return;
    }
    // Redis takes command names in any case, so "subscribe" has to be caught as well.
    const std::string verb = upper(args.front());
    // These make Redis send replies that no further command asked for, while this client expects
    // one per command; the next of them would be taken for another command's answer.
    if (verb == "SUBSCRIBE" || verb == "PSUBSCRIBE" || verb == "SSUBSCRIBE" || verb == "MONITOR") {
        done(failure(RedisErrc::bad_command, link_->where() + ": " + verb +
                                                 " needs a connection of its own " +
                                                 "(RedisSubscriber)"));
        return;
    }
    link_->send(std::move(args), 1, std::move(done));
}

void RedisClient::on_lost(std::function<void(const RedisResult&)> handler) {
    link_->on_lost(std::move(handler));
}
void RedisClient::close() {
    link_->close();
}
RedisState RedisClient::state() const {
    return link_->state();
}
const std::string& RedisClient::last_error() const {
    return link_->last_error();
}
std::size_t RedisClient::pending() const {
    return link_->pending();
}
const RedisUrl& RedisClient::url() const {
    return link_->url();
}
const RedisOptions& RedisClient::options() const {
    return link_->options();
}

// The true turns on the routing of pushed messages, which sets this link apart from a client's.
RedisSubscriber::RedisSubscriber(net::io_context& io, RedisUrl url, RedisOptions options)
    : link_(std::make_shared<detail::RedisLink>(io, std::move(url), options, true)) {}

RedisSubscriber::~RedisSubscriber() {
    link_->close();
}

void RedisSubscriber::connect(RedisCallback on_ready) {
    link_->connect(std::move(on_ready));
}
void RedisSubscriber::on_message(std::function<void(const RedisMessage&)> handler) {
    link_->on_message(std::move(handler));
}
void RedisSubscriber::on_lost(std::function<void(const RedisResult&)> handler) {
    link_->on_lost(std::move(handler));
}

void RedisSubscriber::send(const char* verb, std::vector<std::string> names, RedisCallback done) {
    // With no names the number of replies to wait for would be 0, while the queue needs at least
    // one reply per command.
    if (names.empty()) {
        done(failure(RedisErrc::bad_command,
                     link_->where() + ": " + verb + " without a channel or pattern"));
        return;
    }
    // Counted before the verb goes in front: for channels a and b this is 2, though three words
    // are sent. Redis confirms each name on its own, and the callback gets the last confirmation.
    const std::size_t replies = names.size();
    names.insert(names.begin(), verb);
    link_->send(std::move(names), replies, std::move(done));
}

void RedisSubscriber::subscribe(std::vector<std::string> channels, RedisCallback done) {
    send("SUBSCRIBE", std::move(channels), std::move(done));
}
void RedisSubscriber::psubscribe(std::vector<std::string> patterns, RedisCallback done) {
    send("PSUBSCRIBE", std::move(patterns), std::move(done));
}
void RedisSubscriber::unsubscribe(std::vector<std::string> channels, RedisCallback done) {
    send("UNSUBSCRIBE", std::move(channels), std::move(done));
}
void RedisSubscriber::punsubscribe(std::vector<std::string> patterns, RedisCallback done) {
    send("PUNSUBSCRIBE", std::move(patterns), std::move(done));
}
void RedisSubscriber::ping(RedisCallback done) {
    // Goes around send(), as it has no names and gets one reply. With subscriptions open the pong
    // comes as an array, which routed() leaves to the pending queue.
    link_->send({"PING"}, 1, std::move(done));
}
void RedisSubscriber::close() {
    link_->close();
}
RedisState RedisSubscriber::state() const {
    return link_->state();
}
const std::string& RedisSubscriber::last_error() const {
    return link_->last_error();
}
std::size_t RedisSubscriber::pending() const {
    return link_->pending();
}
const RedisUrl& RedisSubscriber::url() const {
    return link_->url();
}
const RedisOptions& RedisSubscriber::options() const {
    return link_->options();
}

} // namespace tessarin::server::store
