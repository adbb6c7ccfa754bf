// The network side of the server (server.h): Boost.Beast over one io_context.

#include "server/server.h"

#include "online/protocol/codec.h"
#include "server/client_address.h"
#include "server/counted_log.h"
#include "server/file_limit.h"
#include "server/flood_window.h"
#include "server/rate_limit.h"
#include "server/room_quota.h"
#include "server/rooms/memory_rooms.h"
#include "server/secure_random.h"
#include "server/static_files.h"
#include "server/store/redis_url.h"
#include "server/store/shared_rooms.h"

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility> // before Asio: its C++20 parts use std::exchange

namespace tessarin::server {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using websocket::close_code;

// Outgoing messages a slow reader may leave unsent before it is dropped.
constexpr std::size_t kMaxQueued = 256;
// After an accept failed (no file left, and the like): the wait before the next.
constexpr std::chrono::milliseconds kAcceptPause{100};

using Clock = std::chrono::steady_clock;

class WsSession;

// What every connection shares: the rooms, who sits where, the connections per address.
class Hub final : public RoomsSink {
public:
    Hub(const ServerOptions& options, Log& log, int max_connections)
        : options_(options), log_(log), deals_(bytes_), start_(Clock::now()),
          max_connections_(max_connections),
          quota_({options.max_rooms, options.max_rooms_per_address, options.rooms_per_minute}),
          requests_(options.requests_per_minute),
          full_(log, "connections refused, the server holds max-connections"),
          crowded_(log, "connections refused, their address holds max-per-address"),
          accept_failed_(log, "accepts that failed"),
          room_refused_(log, "rooms refused (max-rooms, max-rooms-per-address, rooms-per-minute)"),
          request_refused_(log, "HTTP requests refused, above requests-per-minute") {}

    // Milliseconds since the hub was made, from a steady clock, so a change of the system's time
    // does not disturb the limits measured with it.
    Millis now() const { return std::chrono::duration_cast<Millis>(Clock::now() - start_); }
    const ServerOptions& options() const { return options_; }
    Rooms& rooms() { return *rooms_; }
    Log& log() { return log_; }
    SystemBytes& bytes() { return bytes_; }
    DealRandom& deals() { return deals_; }
    // Has to run before the first connection is accepted: rooms_ is null until then, and the
    // sessions and expire() use it unchecked. Registering the hub as the sink lets the rooms'
    // messages find their way back to the seats here.
    void use(std::unique_ptr<Rooms> rooms) {
        rooms_ = std::move(rooms);
        rooms_->set_sink(*this);
    }
    // Before the context goes: the rooms may hold connections to Redis on it.
    void drop_rooms() { rooms_.reset(); }

    // Connections per address: false when the address has its cap already (logged).
    bool open_connection(const std::string& address, const std::string& peer) {
        // An address not seen before gets an entry of 0. A refusal leaves no such entry behind, as
        // it needs a count that has reached a cap above 0. With a cap of 2, the third connection
        // finds n = 2 and is refused, and the count stays 2. A cap of 0 or less means no cap.
        int& n = per_address_[address];
        if (options_.max_per_address > 0 && n >= options_.max_per_address) {
            crowded_.refused(now(), "refused " + peer + ": too many connections from " + address);
            return false;
        }
        // Whoever gets true must hand the count to an AddressSlot, whose destructor gives it back.
        ++n;
        return true;
    }
    void close_connection(const std::string& address) {
        const auto it = per_address_.find(address);
        // The entry goes with its last connection, so the map holds the addresses connected now
        // and does not grow with every address that ever came.
        if (it != per_address_.end() && --it->second <= 0) {
            per_address_.erase(it);
        }
    }

    // These members reach into WsSession, which is only declared at this point, so their bodies
    // come after that class.
    void add(const std::shared_ptr<WsSession>& s);
    void remove(WsSession* s);
    void seat(SeatRef seat, const std::shared_ptr<WsSession>& s);
    bool holds(SeatRef seat, const WsSession* s) const;
    // Sends a room's outbox to its seats here; when the room closed, closes their connections
    // after it.
    void deliver(RoomId room, const Outbox& out, bool closed) override;
    void unavailable() override;
    void send_away(SeatRef seat, Away why) override;
    // Open sockets in all (each connection, also a proxy's): false when the cap is reached
    // (logged, counted).
    bool open_socket(const std::string& peer) {
        // A refused socket is not counted, so close_socket() may be called only for one that got
        // true here; SocketSlot sees to that.
        if (sockets_ >= max_connections_) {
            full_.refused(now(), "refused " + peer + ": " + std::to_string(sockets_) +
                                     " connections open, the cap (max-connections)");
            return false;
        }
        ++sockets_;
        return true;
    }
    void close_socket() { --sockets_; }
    void accept_failed(const std::string& why) {
        accept_failed_.refused(now(), "cannot accept a connection (" + why + "), again in " +
                                          std::to_string(kAcceptPause.count()) + " ms");
    }

    // A room asked for by `address`: false, logged, when a limit refuses it; else it is
    // settled with the room made (0: none).
    bool reserve_room(const std::string& address, const std::string& peer) {
        // The quota asks the rooms themselves how many are open and which of the address's rooms
        // still exist, so it needs no notice when a room ends.
        const RoomQuota::Refusal why = quota_.reserve(
            address, now(), rooms_->rooms(), [this](RoomId r) { return rooms_->holds(r); });
        if (why == RoomQuota::Refusal::none) {
            return true;
        }
        const char* text = why == RoomQuota::Refusal::full ? "the server holds max-rooms"
                           : why == RoomQuota::Refusal::address
                               ? "its address holds max-rooms-per-address"
                               : "above rooms-per-minute";
        room_refused_.refused(now(), "refused a room to " + peer + ": " + text);
        return false;
    }
    // Must follow every reserve_room() that gave true, also when no room came of it (room 0);
    // otherwise the reservation would stay with the address.
    void settle_room(const std::string& address, RoomId room) { quota_.settle(address, room); }
    // An HTTP request from `address`: false, logged, when above its rate.
    bool take_request(const std::string& address, const std::string& peer) {
        if (requests_.take(address, now())) {
            return true;
        }
        request_refused_.refused(now(), "refused a request of " + peer +
                                            ": above requests-per-minute for " + address);
        return false;
    }

    // Once a second.
    void expire() {
        // The rooms go first, so that the quota then asks about the rooms as this tick left them.
        // One time is taken for the rest, so the limits and the counted log lines all work from
        // the same instant.
        rooms_->tick();
        const Millis at = now();
        quota_.prune([this](RoomId room) { return rooms_->holds(room); }, at);
        requests_.forget_full(at);
        for (CountedLog* counted :
             {&full_, &crowded_, &accept_failed_, &room_refused_, &request_refused_}) {
            counted->tick(at);
        }
    }
    void shut_down();
    bool stopping() const { return stopping_; }
    std::size_t connections() const { return all_.size(); }

private:
    ServerOptions options_;
    Log& log_;
    // Declared before deals_, which keeps a reference to it and is constructed from it. The rooms
    // are given references to both, and being declared later they would also be destroyed first.
    SystemBytes bytes_;
    DealRandom deals_;
    std::unique_ptr<Rooms> rooms_;
    Clock::time_point start_;
    std::map<std::string, int> per_address_;
    // The connection now sitting on each seat, by room and player (1 or 2). An entry is replaced
    // when the seat is resumed on another connection and erased when the room closes or the seat
    // is sent away. It is weak: a seat does not keep its connection alive.
    std::map<std::pair<RoomId, int>, std::weak_ptr<WsSession>> seats_;
    // Every WebSocket session that still exists, seated or not. The raw pointer is the key because
    // a session removes itself from its destructor, when no shared_ptr to it can be had any more.
    // The size of this map is what the shutdown waits on.
    std::map<WsSession*, std::weak_ptr<WsSession>> all_;
    // Set once by shut_down() and not cleared. From then on rooms close their connections with
    // "going away", and HTTP requests that arrive are dropped unanswered.
    bool stopping_ = false;
    int max_connections_;
    int sockets_ = 0;
    RoomQuota quota_;
    RateLimit requests_;
    CountedLog full_;
    CountedLog crowded_;
    CountedLog accept_failed_;
    CountedLog room_refused_;
    CountedLog request_refused_;
};

// Holds one of the open sockets counted against max-connections for as long as it lives.
class SocketSlot {
public:
    // Does not count the socket itself: make one only after open_socket() has returned true, or
    // the count drops below the sockets really open.
    explicit SocketSlot(Hub& hub) : hub_(&hub) {}
    // The moved-from slot is left with no hub, so the count is given back once, by whichever
    // object held it last.
    SocketSlot(SocketSlot&& other) noexcept : hub_(std::exchange(other.hub_, nullptr)) {}
    SocketSlot& operator=(SocketSlot&&) = delete;
    ~SocketSlot() {
        if (hub_ != nullptr) {
            hub_->close_socket();
        }
    }

private:
    Hub* hub_;
};

// Holds one of an address's connections for as long as it lives.
class AddressSlot {
public:
    // Like SocketSlot, takes over a count already made: open_connection() must have returned true
    // for this same address, which the destructor uses to find the entry again.
    AddressSlot(Hub& hub, std::string address) : hub_(&hub), address_(std::move(address)) {}
    AddressSlot(AddressSlot&& other) noexcept
        : hub_(std::exchange(other.hub_, nullptr)), address_(std::move(other.address_)) {}
    AddressSlot& operator=(AddressSlot&&) = delete;
    ~AddressSlot() {
        if (hub_ != nullptr) {
            hub_->close_connection(address_);
        }
    }
    const std::string& address() const { return address_; }

private:
    Hub* hub_;
    std::string address_;
};

// A WebSocket connection from its handshake to its end. Nothing owns it but its own pending
// operations: their handlers hold shared pointers, while the hub and the seat timer hold weak
// ones. When a read fails no other is started, and once the last handler is done the destructor
// takes the session off the hub and its slots give back their counts. Messages come in through
// read(), on_read() and handle(), which picks an on() by type; answers leave through send() and
// the queue.
class WsSession : public std::enable_shared_from_this<WsSession> {
public:
    WsSession(Hub& hub, tcp::socket socket, SocketSlot socket_slot, AddressSlot slot,
              std::string peer)
        : hub_(hub), ws_(std::move(socket)), socket_slot_(std::move(socket_slot)),
          slot_(std::move(slot)), peer_(std::move(peer)), seat_timer_(ws_.get_executor()) {}
    ~WsSession() { hub_.remove(this); }

    // Kept apart from the constructor because shared_from_this() works only once a shared_ptr owns
    // the session.
    void run(http::request<http::empty_body> request) {
        websocket::stream_base::timeout timeout;
        timeout.handshake_timeout = kHandshakeTimeout;
        timeout.idle_timeout = kIdleTimeout;
        // Beast pings a quiet peer by itself, so a player who thinks for long keeps the
        // connection; a peer that answers nothing runs into the idle timeout, which ends the
        // pending read with an error and so leads to gone().
        timeout.keep_alive_pings = true;
        ws_.set_option(timeout);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& r) { r.set(http::field::server, "tessarin-server"); }));
        ws_.read_message_max(online::kMaxMessageBytes);
        hub_.add(shared_from_this());
        // A failed handshake starts nothing further: the handler held the last reference, so the
        // session ends here.
        ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
            if (!ec) {
                self->start();
            }
        });
    }

    void send(const online::Message& message) {
        if (closing_) {
            return;
        }
        // The message that finds the queue full is dropped and the connection closed, which bounds
        // the memory one slow reader can take up.
        if (queue_.size() >= kMaxQueued) {
            close(close_code::policy_error, "does not read what it is sent");
            return;
        }
        queue_.push_back(online::encode(message));
        // The front of the queue is the message being written, and Beast allows one write at a
        // time. A size of 1 means that nothing was under way, so the write starts here; otherwise
        // the handler in write_next() comes to it. Of three messages sent in a row, the first
        // starts the write and the other two wait.
        if (queue_.size() == 1) {
            write_next();
        }
    }

    // Closes after what is queued has been written; `why` non-empty writes a log line.
    void close(close_code code, std::string_view why = {}) {
        if (closing_) {
            return;
        }
        // Set first, since it makes send() drop whatever comes later and a second close() do
        // nothing: the first code given is the one the client sees.
        closing_ = true;
        close_code_ = code;
        if (!why.empty()) {
            hub_.log().warning() << "closed " << peer_ << " (" << static_cast<int>(code)
                                 << "): " << why;
        }
        // With messages still queued, the close is left to write_next(), which calls do_close()
        // after the last one has gone out.
        if (queue_.empty()) {
            do_close();
        }
    }

private:
    void start() {
        seat_timer_.expires_after(kSeatTimeout);
        // The timer holds the session weakly, so a connection that ended is not kept for the rest
        // of the wait. It is not cancelled when a seat is taken; it finds the seat then and does
        // nothing. A request the rooms have not answered yet still counts as no seat.
        seat_timer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
            const auto self = weak.lock();
            if (!ec && self && self->seat_.player == 0) {
                self->close(close_code::policy_error, "no room asked for in time");
            }
        });
        read();
    }

    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->on_read(ec);
        });
    }

    void on_read(beast::error_code ec) {
        // Every end of the connection arrives here as a failed read: a close by either side, a
        // timeout, a broken line. Two causes get a log line of their own; all of them go to
        // gone(), and no new read starts.
        if (ec) {
            if (ec == websocket::error::message_too_big) {
                hub_.log().warning() << "closed " << peer_ << " (1009): message over "
                                     << online::kMaxMessageBytes << " bytes";
            } else if (ec == websocket::error::bad_frame_payload) {
                hub_.log().warning() << "closed " << peer_ << " (1007): text that is not UTF-8";
            }
            gone();
            return;
        }
        const std::string text = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        // While closing, messages are read but ignored. Reading has to go on because its failure
        // is what reports the end of the connection.
        if (!closing_) {
            handle(text);
        }
        read();
    }

    void handle(const std::string& text) {
        // Counted before the text is looked at, so that every message costs the sender something
        // against the limit, also pings and malformed ones. The checks after it go from cheap to
        // specific: text frame, decoding, then whether a client may send this kind at all.
        if (!flood_.take(hub_.now())) {
            close(close_code::policy_error,
                  "more than " + std::to_string(kFloodMessages) + " messages in a second");
            return;
        }
        if (!ws_.got_text()) {
            close(close_code::unknown_data, "a binary message");
            return;
        }
        const online::Decoded decoded = online::decode(text);
        switch (decoded.error) {
        case online::DecodeError::none:
            break;
        case online::DecodeError::too_big:
            close(close_code::too_big, "message over 1 KiB");
            return;
        case online::DecodeError::not_utf8:
        case online::DecodeError::malformed:
            close(close_code::bad_payload, "a malformed message");
            return;
        case online::DecodeError::unknown_kind:
            close(close_code::unknown_data, "a message of an unknown kind");
            return;
        }
        if (!online::from_client(*decoded.message)) {
            close(close_code::unknown_data, "a message only the server sends");
            return;
        }
        // Picks the on() for the message's type. A kind with its own overload prefers it over the
        // template at the end of the list, so a new client message needs an overload of its own or
        // it is silently ignored.
        std::visit([this](const auto& m) { on(m); }, *decoded.message);
    }

    void refuse(online::ErrorCode why, close_code code, std::string_view log_line = {}) {
        // The error has to go before the close: once closing_ is set, send() drops everything. As
        // close() waits for the queue, the client gets the reason first and the end after it.
        send(online::Error{why, online::kProtocolVersion});
        close(code, log_line);
    }

    void on(const online::Hello& m) {
        if (greeted_) {
            refuse(online::ErrorCode::order, close_code::protocol_error, "hello twice");
        } else if (m.version != online::kProtocolVersion) {
            refuse(online::ErrorCode::version, close_code::protocol_error,
                   "protocol version " + std::to_string(m.version) + ", this server speaks " +
                       std::to_string(online::kProtocolVersion));
        } else {
            // Opens the way to take_seat(), which refuses a connection that has not greeted.
            // Versions must be equal; an older or newer client is told this server's version in
            // the error.
            greeted_ = true;
            send(online::Hello{online::kProtocolVersion});
        }
    }

    // create, join and resume: a seat, or an error and the end of the connection. The rooms
    // may answer later; a seat given to a connection that ended meanwhile is lost at once.
    template <typename Ask>
    void take_seat(Ask ask) {
        // One seat for a connection: refused before the hello, when seated already, and while an
        // earlier request is still unanswered. Without seating_ a second create sent during that
        // wait could take a second seat, and the first would be forgotten.
        if (!greeted_ || seat_.player != 0 || seating_) {
            refuse(online::ErrorCode::order, close_code::protocol_error, "a seat out of order");
            return;
        }
        seating_ = true;
        // The session is held weakly because the answer may come after it has ended; the hub is
        // captured apart, as it is needed even then. A seat granted too late is reported lost, or
        // the room would go on taking that player for connected.
        ask([weak = weak_from_this(), &hub = hub_](Seating seating, Outbox out) {
            const auto self = weak.lock();
            if (!self || self->closing_) {
                if (seating.ok()) {
                    hub.rooms().lost(seating.seat);
                }
                return;
            }
            self->seated(std::move(seating), out);
        });
    }
    void seated(Seating seating, const Outbox& out) {
        seating_ = false;
        // Looked at before ok(): when the rooms cannot be reached the client is asked to come back
        // later, not told that its request was wrong.
        if (seating.unavailable) {
            close(close_code::try_again_later, "the rooms cannot be reached");
            return;
        }
        if (!seating.ok()) {
            refuse(seating.error, close_code::normal,
                   seating.error == online::ErrorCode::throttled ? "short codes tried too often"
                                                                 : "");
            return;
        }
        // The order matters to the client. Its seat message is queued first, then the hub learns
        // of the connection, and only then is the room's outbox delivered, which finds its
        // connections through that entry. Registering earlier would let room messages overtake the
        // seat message.
        seat_ = seating.seat;
        send(seating.message);
        hub_.seat(seat_, shared_from_this());
        hub_.deliver(seat_.room, out, false);
    }
    void on(const online::Create&) {
        // A create out of order skips the quota and is refused by take_seat(). Were it reserved
        // first, take_seat() would return without asking the rooms, and nobody would settle the
        // reservation.
        if (greeted_ && seat_.player == 0 && !seating_ &&
            !hub_.reserve_room(slot_.address(), peer_)) {
            refuse(online::ErrorCode::busy, close_code::normal);
            return;
        }
        take_seat([this](Rooms::Seated done) {
            // The hub and a copy of the address are captured instead of the session, so the
            // reservation is settled even if the connection has ended before the rooms answer. A
            // refused seat settles with room 0.
            hub_.rooms().create([&hub = hub_, address = slot_.address(),
                                 done = std::move(done)](Seating seating, Outbox out) {
                hub.settle_room(address, seating.ok() ? seating.seat.room : 0);
                done(std::move(seating), std::move(out));
            });
        });
    }
    void on(const online::Join& m) {
        // Capturing the message by reference works because take_seat() calls this before it
        // returns; what the rooms keep for later is `done`, which holds no reference to the
        // message. The address goes along with a short code only.
        take_seat([this, &m](Rooms::Seated done) {
            if (m.token.empty()) {
                hub_.rooms().join_code(m.code, slot_.address(), std::move(done));
            } else {
                hub_.rooms().join_token(m.token, std::move(done));
            }
        });
    }
    void on(const online::Resume& m) {
        take_seat(
            [this, &m](Rooms::Seated done) { hub_.rooms().resume(m.token, std::move(done)); });
    }

    // The messages of a seated player go to their room.
    void in_room(const online::Message& message) {
        // Also reached when the player has a seat but its room is no longer here, as act() then
        // returns false.
        if (seat_.player == 0 || !hub_.rooms().act(seat_, message)) {
            refuse(online::ErrorCode::order, close_code::protocol_error, "a move without a room");
        }
    }
    void on(const online::SetName& m) { in_room(m); }
    void on(const online::MoveRequest& m) { in_room(m); }
    void on(const online::SyncRequest& m) { in_room(m); }
    void on(const online::Leave& m) { in_room(m); }
    // Answered with the sender's own stamp, with or without a hello or a seat.
    void on(const online::Ping& m) { send(online::Pong{m.stamp}); }
    void on(const online::Pong&) {}
    template <typename ServerOnly>
    void on(const ServerOnly&) {} // sorted out before

    void write_next() {
        ws_.text(true);
        // The buffer points into the queue's front string, which must stay in place until the
        // write is done. Adding at the back of a deque does not move its elements, so send() may
        // go on queueing meanwhile.
        ws_.async_write(net::buffer(queue_.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            // The string is removed only now that Beast is finished with it. Then
                            // either the next is written or, with nothing left and a close
                            // waiting, the connection closes.
                            self->queue_.pop_front();
                            if (ec) {
                                self->queue_.clear();
                                return; // the read side notices the end
                            }
                            if (!self->queue_.empty()) {
                                self->write_next();
                            } else if (self->closing_) {
                                self->do_close();
                            }
                        });
    }

    void do_close() {
        seat_timer_.cancel();
        // Runs once for a connection, as closing_ lets close() through a single time. The empty
        // handler is there to keep the session alive until the close handshake is over.
        ws_.async_close(websocket::close_reason(close_code_),
                        [self = shared_from_this()](beast::error_code) {});
    }

    // The connection ended (closed by either side, timed out or broken).
    void gone() {
        seat_timer_.cancel();
        // Only the connection that still holds the seat may report it lost. Say player 1 of room 7
        // resumes on connection B while A is still open: the entry {7, 1} now names B, so the
        // later end of A changes nothing. After a room has closed or a seat was sent away the
        // entry is gone, and nothing is reported either.
        if (seat_.player != 0 && hub_.holds(seat_, this)) {
            hub_.rooms().lost(seat_);
        }
    }

    Hub& hub_;
    websocket::stream<beast::tcp_stream> ws_;
    SocketSlot socket_slot_;
    AddressSlot slot_;
    std::string peer_;
    net::steady_timer seat_timer_;
    beast::flat_buffer buffer_;
    // Encoded messages not yet fully written, the front one being on its way.
    std::deque<std::string> queue_;
    bool greeted_ = false;
    bool seating_ = false; // create, join or resume asked and not yet answered
    bool closing_ = false;
    close_code close_code_ = close_code::normal;
    // Player 0 until seated() fills it in; it is not reset afterwards, so a connection serves one
    // seat in its life.
    SeatRef seat_;
    FloodWindow flood_{kFloodMessages};
};

void Hub::add(const std::shared_ptr<WsSession>& s) {
    all_[s.get()] = s;
}

void Hub::remove(WsSession* s) {
    all_.erase(s);
}

void Hub::seat(SeatRef seat, const std::shared_ptr<WsSession>& s) {
    auto& slot = seats_[{seat.room, seat.player}];
    // The old connection finds its end in a handler that runs later, by when the slot names the
    // new one, so its gone() does not report the seat lost.
    if (const auto old = slot.lock(); old && old != s) {
        // Resumed on a new connection: the old one is told so, and does not resume it back.
        old->close(static_cast<close_code>(online::kCloseSeatTakenElsewhere));
    }
    slot = s;
}

bool Hub::holds(SeatRef seat, const WsSession* s) const {
    const auto it = seats_.find({seat.room, seat.player});
    return it != seats_.end() && it->second.lock().get() == s;
}

void Hub::deliver(RoomId room, const Outbox& out, bool closed) {
    for (const Outgoing& o : out) {
        const auto it = seats_.find({room, o.player});
        if (it == seats_.end()) {
            // A seat with no connection here is passed over: its player is away, or connected to
            // another instance.
            continue;
        }
        if (const auto s = it->second.lock()) {
            s->send(o.message);
        }
    }
    if (closed) {
        for (int player = 1; player <= 2; ++player) {
            // Closing comes after the sends, so the last messages go out first. Erasing the entry
            // keeps the ends of these connections from being reported to the rooms as lost seats.
            const auto it = seats_.find({room, player});
            if (it != seats_.end()) {
                if (const auto s = it->second.lock()) {
                    s->close(stopping_ ? close_code::going_away : close_code::normal);
                }
                seats_.erase(it);
            }
        }
    }
}

void Hub::unavailable() {
    // The map is emptied before any connection closes, so none of them still holds its seat when
    // it ends and the rooms get no lost() for it.
    const auto seats = std::exchange(seats_, {});
    for (const auto& [_, weak] : seats) {
        if (const auto s = weak.lock()) {
            s->close(close_code::try_again_later);
        }
    }
}

void Hub::send_away(SeatRef seat, Away why) {
    const auto it = seats_.find({seat.room, seat.player});
    if (it == seats_.end()) {
        return;
    }
    // The shared pointer is taken before the entry is erased, as the session is needed for the
    // close. With the entry gone, the end of this connection is not reported as a lost seat.
    const auto s = it->second.lock();
    seats_.erase(it);
    if (s) {
        s->close(why == Away::elsewhere ? static_cast<close_code>(online::kCloseSeatTakenElsewhere)
                                        : close_code::try_again_later);
    }
}

void Hub::shut_down() {
    // Set before the rooms stop, because deliver() picks the close code by it. The rooms go before
    // the general close below, since their last messages would be dropped by connections already
    // closing.
    stopping_ = true;
    rooms_->shut_down();
    // A copy is walked because the pointer locked in the loop may turn out to be the last one: the
    // session then removes itself from all_, which would break an iteration over it.
    const auto all = all_;
    for (const auto& [_, weak] : all) {
        if (const auto s = weak.lock()) {
            s->close(close_code::going_away);
        }
    }
}

// One HTTP connection: static files, until it asks for a WebSocket. One from a trusted proxy
// comes without its slot: each request takes the slot of the client it carries for.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(Hub& hub, tcp::socket socket, SocketSlot socket_slot,
                std::optional<AddressSlot> slot, std::string peer, std::string proxy = {})
        : hub_(hub), stream_(std::move(socket)), socket_slot_(std::move(socket_slot)),
          slot_(std::move(slot)), peer_(std::move(peer)), proxy_(std::move(proxy)),
          proxy_peer_(peer_) {}

    void read() {
        // A parser serves one request, so each gets a new one; buffer_ stays, as it may already
        // hold the start of the next request. A request with a body goes over the limit of 0 and
        // fails the read, which ends the connection. The timeout also bounds how long a kept
        // connection may sit idle.
        parser_.emplace();
        parser_->header_limit(8192);
        parser_->body_limit(0);
        stream_.expires_after(kHandshakeTimeout);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

private:
    void on_read(beast::error_code ec) {
        if (ec) {
            beast::error_code ignored;
            stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            return;
        }
        if (hub_.stopping()) {
            return;
        }
        // Must come before slot_ is used: a proxy's connection starts without one, and
        // take_client_slot() fills it or answers with a refusal. The request rate below is then
        // counted for the client, not for the proxy.
        if (!proxy_.empty() && !take_client_slot()) {
            return;
        }
        if (!hub_.take_request(slot_->address(), peer_)) {
            http::response<http::string_body> response{http::status::too_many_requests,
                                                       parser_->get().version()};
            response.set(http::field::retry_after, "60");
            response.set(http::field::content_type, "text/plain; charset=utf-8");
            response.body() = "Too many requests from your address: try again in a minute.\n";
            finish(std::move(response), false);
            return;
        }
        if (websocket::is_upgrade(parser_->get())) {
            // The WebSocket stream brings its own timeouts, so this one is switched off before the
            // socket is handed over.
            stream_.expires_never();
            // The socket and both slots move into the session, so the counts pass on without being
            // given back in between, and this object's destructor finds nothing to return. No
            // further operation starts here, so the HTTP session ends.
            std::make_shared<WsSession>(hub_, stream_.release_socket(), std::move(socket_slot_),
                                        std::move(*slot_), peer_)
                ->run(parser_->release());
            return;
        }
        respond(parser_->release());
    }

    // `sized`: the length is set already (HEAD answers with the file's).
    template <typename Body>
    void finish(http::response<Body>&& response, bool keep_alive, bool sized = false) {
        response.set(http::field::server, "tessarin-server");
        response.keep_alive(keep_alive);
        // prepare_payload() sets the length from the body, which for a HEAD answer is empty: the
        // file's length set by the caller would be lost.
        if (!sized) {
            response.prepare_payload();
        }
        // The response has to live until the write is over, which is after this method returns;
        // the handler's copy of the pointer keeps it.
        auto shared = std::make_shared<http::response<Body>>(std::move(response));
        stream_.expires_after(kHandshakeTimeout);
        http::async_write(stream_, *shared,
                          [self = shared_from_this(), shared](beast::error_code ec, std::size_t) {
                              if (!ec && shared->keep_alive()) {
                                  self->read();
                              } else {
                                  beast::error_code ignored;
                                  self->stream_.socket().shutdown(tcp::socket::shutdown_send,
                                                                  ignored);
                              }
                          });
    }

    void plain(const http::request<http::empty_body>& request, http::status status,
               std::string text, bool keep_alive = true) {
        http::response<http::string_body> response{status, request.version()};
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        if (request.method() != http::verb::head) {
            response.body() = std::move(text);
        }
        // The connection is kept only if both the caller and the client want it.
        finish(std::move(response), keep_alive && request.keep_alive());
    }

    // Through a trusted proxy: the slot of the client the request is for (the proxy's own
    // address when the request names none); false, with the answer sent, when that address
    // has its cap already.
    bool take_client_slot() {
        const auto& request = parser_->get();
        std::vector<std::string> forwarded;
        const auto [first, last] = request.equal_range("X-Forwarded-For");
        // The header may appear on several lines; all are collected in the order they came, for
        // client_address() to judge together with the proxy's own address.
        for (auto line = first; line != last; ++line) {
            forwarded.emplace_back(line->value());
        }
        const std::string client =
            client_address(proxy_, forwarded, hub_.options().trusted_proxies);
        // The usual case on a kept connection: same client as the request before, so its slot is
        // kept and the cap is not asked again.
        if (slot_ && slot_->address() == client) {
            return true;
        }
        // The previous client's count is given back before the new one is taken, so a proxy's
        // connection holds one slot at most. If it carries a request for A and then one for B, A's
        // count falls by one here and B's rises by one below.
        slot_.reset();
        peer_ = client + " via " + proxy_peer_;
        if (!hub_.open_connection(client, peer_)) {
            plain(parser_->release(), http::status::service_unavailable,
                  "Too many connections from your address.\n", false);
            return false;
        }
        // Made only after open_connection() has counted the client, as AddressSlot expects.
        slot_.emplace(hub_, client);
        return true;
    }

    void respond(const http::request<http::empty_body>& request) {
        if (request.method() != http::verb::get && request.method() != http::verb::head) {
            plain(request, http::status::method_not_allowed, "Only GET and HEAD.\n");
            return;
        }
        const auto& site = hub_.options().site;
        const auto file = site ? site_file(*site, std::string_view(request.target().data(),
                                                                   request.target().size()))
                               : std::nullopt;
        if (!file) {
            plain(request, http::status::not_found, "Not found.\n");
            return;
        }
        const auto accept = request[http::field::accept_encoding];
        const SiteBody chosen = site_body(*file, std::string_view(accept.data(), accept.size()));
        beast::error_code ec;
        http::file_body::value_type body;
        // Opened before any header is written, so that a file that cannot be opened still gets a
        // proper 404. The open file also gives the size that HEAD reports.
        body.open(chosen.file.c_str(), beast::file_mode::scan, ec);
        if (ec) {
            plain(request, http::status::not_found, "Not found.\n");
            return;
        }
        const auto size = body.size();
        auto headers = [&](auto& response) {
            response.set(http::field::content_type, std::string(content_type(*file)));
            // The same address may answer with different encodings, so a cache must keep them
            // apart by Accept-Encoding. With no-cache below it may store the file but must ask
            // again before using it.
            response.set(http::field::vary, "Accept-Encoding");
            response.set(http::field::cache_control, "no-cache");
            if (!chosen.encoding.empty()) {
                response.set(http::field::content_encoding, std::string(chosen.encoding));
            }
        };
        if (request.method() == http::verb::head) {
            http::response<http::empty_body> response{http::status::ok, request.version()};
            headers(response);
            // The length a GET would have: for a file of 5000 bytes HEAD says 5000 and sends none.
            // The `true` below keeps finish() from replacing it.
            response.content_length(size);
            finish(std::move(response), request.keep_alive(), true);
            return;
        }
        // The open file is moved into the response's body, which from here on owns it until the
        // write has ended.
        http::response<http::file_body> response{
            std::piecewise_construct, std::make_tuple(std::move(body)),
            std::make_tuple(http::status::ok, request.version())};
        headers(response);
        finish(std::move(response), request.keep_alive());
    }

    Hub& hub_;
    beast::tcp_stream stream_;
    SocketSlot socket_slot_;
    // Empty for a proxy's connection until its first request names a client; set from the start
    // for a direct one.
    std::optional<AddressSlot> slot_;
    // Who the log lines name. Behind a proxy it is rewritten for each new client, which is why
    // proxy_peer_ keeps the first value. It must stay declared before proxy_peer_, which is
    // initialised from it.
    std::string peer_;
    std::string proxy_;      // the trusted proxy's address, or empty
    std::string proxy_peer_; // its address:port
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
};

class Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(Hub& hub, tcp::acceptor acceptor)
        : hub_(hub), acceptor_(std::move(acceptor)), pause_(acceptor_.get_executor()) {}

    void accept() {
        acceptor_.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket s) {
            self->on_accept(ec, std::move(s));
        });
    }
    void stop() {
        beast::error_code ignored;
        // Closing ends a pending accept with operation_aborted, and cancelling the pause gives its
        // handler an error; either way accept() is not called again.
        acceptor_.close(ignored);
        pause_.cancel();
    }

private:
    void on_accept(beast::error_code ec, tcp::socket socket) {
        // An accept may have succeeded just before stop() closed the acceptor, its handler still
        // waiting to run with no error; the check of is_open() catches that case and drops the
        // socket.
        if (ec == net::error::operation_aborted || !acceptor_.is_open()) {
            return;
        }
        if (ec) {
            // Out of files (or memory): the connection waits in the queue; trying again at
            // once would only spin.
            hub_.accept_failed(ec.message());
            pause_.expires_after(kAcceptPause);
            pause_.async_wait([self = shared_from_this()](beast::error_code e) {
                if (!e) {
                    self->accept();
                }
            });
            return;
        }
        beast::error_code e;
        // Fails when the peer has gone already; the socket is then dropped uncounted, and
        // accepting goes on.
        const auto remote = socket.remote_endpoint(e);
        if (!e) {
            const std::string address =
                ip_address(remote.address().to_string()).value_or(std::string());
            const std::string peer = address + ":" + std::to_string(remote.port());
            // Past a cap the socket closes at once, as it goes out of scope here.
            if (hub_.open_socket(peer)) {
                // Takes over the count that open_socket() just made, so it is given back on every
                // way out of this block, also when the address is refused below.
                SocketSlot slot(hub_);
                // A proxy's own address is not counted, since many clients share it: its session
                // starts with no slot and gets one by request.
                if (trusted_proxy(address, hub_.options().trusted_proxies)) {
                    socket.set_option(tcp::no_delay(true), e);
                    std::make_shared<HttpSession>(hub_, std::move(socket), std::move(slot),
                                                  std::nullopt, peer, address)
                        ->read();
                } else if (hub_.open_connection(address, peer)) {
                    // A move is a few dozen bytes: send it at once, not after the last ACK.
                    socket.set_option(tcp::no_delay(true), e);
                    std::make_shared<HttpSession>(hub_, std::move(socket), std::move(slot),
                                                  AddressSlot(hub_, address), peer)
                        ->read();
                }
            }
        }
        // One accept is pending at a time; the next starts whatever became of this socket.
        accept();
    }

    Hub& hub_;
    tcp::acceptor acceptor_;
    net::steady_timer pause_;
};

} // namespace

int serve(const ServerOptions& options, std::ostream& out, Log& log) {
    const FileLimit files = raise_file_limit();
    if (!files.error.empty()) {
        log.warning() << "the limit of open files could not be raised: " << files.error;
    }
    // Half the files: a connection sending a file of the site holds two.
    const int max_connections = options.max_connections > 0 ? options.max_connections
                                : files.soft > 0
                                    ? static_cast<int>(std::min<long>(files.soft / 2, 1'000'000))
                                    : 512;
    log.info() << "open files: at most " << files.soft << " (hard limit " << files.hard
               << "); connections: at most " << max_connections;
    if (files.soft > 0 && max_connections >= files.soft) {
        log.warning() << "max-connections " << max_connections
                      << " is not below the limit of open files (" << files.soft
                      << "): the server may run out of them";
    }
    // The hub outlives the context: the context's destruction ends the last connections.
    Hub hub(options, log, max_connections);
    // Everything runs on the one thread that calls run(), which is why the hub and the sessions
    // share their state without locks.
    net::io_context ioc(1);
    beast::error_code ec;
    const auto address = net::ip::make_address(options.address, ec);
    if (ec) {
        log.error() << "'" << options.address << "' is not an IP address";
        return 1;
    }
    tcp::acceptor acceptor(ioc);
    const tcp::endpoint endpoint(address, options.port);
    // Each step runs only if those before it succeeded, so ec still holds the first failure when
    // it is logged.
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        acceptor.set_option(net::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        acceptor.listen(net::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        log.error() << "cannot listen on " << options.address << ":" << options.port << ": "
                    << ec.message();
        return 1;
    }
    // Read back from the socket because with port 0 the system picks one; done now, as the
    // acceptor moves into the listener further down.
    const tcp::endpoint bound = acceptor.local_endpoint();

    if (options.redis) {
        const store::ParsedRedisUrl redis = store::parse_redis_url(*options.redis);
        if (!redis.error.empty()) {
            log.error() << "--redis: " << redis.error;
            return 1;
        }
        auto shared = std::make_unique<store::SharedRooms>(
            ioc, redis.url, hub.deals(), hub.bytes(),
            store::SharedRoomsReport{[&log](const std::string& line) { log.info() << line; },
                                     [&log](const std::string& line) { log.warning() << line; }});
        // Both kinds of rooms are handed to the hub before the listener starts, so no connection
        // finds it without them.
        shared->start();
        hub.use(std::move(shared));
    } else {
        hub.use(
            std::make_unique<MemoryRooms>(hub.deals(), hub.bytes(), [&hub] { return hub.now(); }));
    }

    const auto listener = std::make_shared<Listener>(hub, std::move(acceptor));
    listener->accept();

    // Rooms whose seat stayed away too long close once a second.
    net::steady_timer expiry(ioc);
    // The function names itself and the timer by reference, which holds because all of them live
    // in this frame until run() has returned. The timer is set again after the work, so ticks are
    // at least a second apart and do not pile up.
    std::function<void()> tick = [&] {
        expiry.expires_after(std::chrono::seconds(1));
        expiry.async_wait([&](beast::error_code e) {
            if (!e) {
                hub.expire();
                tick();
            }
        });
    };
    tick();

    net::signal_set signals(ioc, SIGTERM, SIGINT);
    net::steady_timer last_call(ioc);
    std::function<void()> check;
    signals.async_wait([&](beast::error_code e, int) {
        if (e) {
            return;
        }
        log.info() << (options.redis ? "stopping, handing the rooms on"
                                     : "stopping, closing every room");
        // New connections and ticks stop before the rooms do, so nothing opens or expires a room
        // while they close or are handed on.
        listener->stop();
        expiry.cancel();
        hub.shut_down();
        // Stops once every connection has closed, or connections that do not finish their
        // close handshake after 3 s.
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        // The deadline is copied because it belongs to this handler, which returns long before the
        // last check; `check` itself lives outside for the same reason. It looks every 20 ms, and
        // counts WebSocket sessions only: a file still being sent over plain HTTP is not waited
        // for.
        check = [&, deadline] {
            if (hub.connections() == 0 || Clock::now() >= deadline) {
                ioc.stop();
                return;
            }
            last_call.expires_after(std::chrono::milliseconds(20));
            last_call.async_wait([&](beast::error_code c) {
                if (!c) {
                    check();
                }
            });
        };
        check();
    });

    // Printed once the socket listens, and flushed by std::endl, so a program that started the
    // server can read the real port from it.
    out << "listening on " << bound.address().to_string() << ":" << bound.port() << std::endl;
    if (!options.site) {
        log.info() << "no --site given, serving rooms only";
    }
    ioc.run();
    // The context goes before the hub, being declared after it, so the rooms must end here while
    // it still exists. Sessions left in its handlers are destroyed with it afterwards; their
    // destructors touch the hub's maps and counts but not the rooms.
    hub.drop_rooms();
    log.info() << "stopped";
    return 0;
}

} // namespace tessarin::server
