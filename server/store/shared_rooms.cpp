/*
 * Seats players in rooms shared by several server instances and passes their messages on, with
 * Redis between the instances. Seating is a chain of asynchronous steps: a directory look-up, a
 * RoomHost caught up with the room's log, the seat's key, then a request to the instance holding
 * the room's lease. The steps carry a seating number and a room ID instead of pointers, as the
 * room may be gone when an answer comes. Losing Redis discards the rooms here and starts a
 * reconnect; a generation number silences the old connection's callbacks. After start, tick must
 * run regularly to keep leases and seat keys alive.
 */
#include "server/store/shared_rooms.h"

#include "server/rooms/lease_clock.h"
#include "server/store/log_follower.h"
#include "server/store/redis_client.h"
#include "server/store/room_asks.h"
#include "server/store/room_directory.h"
#include "server/store/room_host.h"
#include "server/store/room_log.h"

#include <algorithm>
#include <array>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>
#include <variant>

namespace tessarin::server::store {

namespace {

using online::ErrorCode;
using Steady = std::chrono::steady_clock;

// How long a closed room's keys stay, for late resumes to be told it ended.
constexpr std::chrono::minutes kClosedKeep{2};
// Tries for a short code no other room has.
constexpr int kCodeDraws = 8;

Seating refused(ErrorCode why) {
    Seating s;
    s.error = why;
    return s;
}

// Says that Redis could not be asked or the room could not be read, so nothing is known about the
// seat. A refusal from refused() carries an error code for the player instead; callers must keep
// the two apart.
Seating unavailable() {
    Seating s;
    s.unavailable = true;
    return s;
}

// The first error among the messages, or null when there is none. The pointer leads into the
// caller's vector and is good only as long as that vector is.
const online::Error* error_in(const std::vector<online::Message>& messages) {
    for (const online::Message& m : messages) {
        if (const auto* e = std::get_if<online::Error>(&m)) {
            return e;
        }
    }
    return nullptr;
}

} // namespace

// Sixteen hex digits, zero-padded, and the closing NUL fill the 17 characters: 255 becomes
// 00000000000000ff. The fixed width and lower case give an ID exactly one name, which room_id_of
// relies on.
std::string room_name(RoomId id) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
    return text;
}

// The inverse of room_name, and as strict: ff, a name with capitals or one of 17 characters gives
// nothing, so two spellings can't lead to the same room. Names arrive here from Redis messages and
// directory entries, hence the check.
std::optional<RoomId> room_id_of(std::string_view name) {
    if (name.size() != 16 || !std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        })) {
        return std::nullopt;
    }
    RoomId id = 0;
    // The result needs no check: the test above left only hex digits, and sixteen of them make 64
    // bits.
    std::from_chars(name.data(), name.data() + name.size(), id, 16);
    return id;
}

// One room with a player (or a seat being taken) here.
struct Hosted {
    RoomId id = 0;
    std::string name;
    std::unique_ptr<RoomHost> host;
    std::unique_ptr<RoomLog> log; // the seats' keys and the lease's release
    RoomEntry entry;
    bool ready = false; // caught up with the log and followed
    // Callers of with_host that came while the log was still being read; they are all told
    // together when the read ends, with null if it failed.
    std::vector<std::function<void(Hosted*)>> waiting;
    // Seats are indexed by player number less one: player 1 is at 0 and player 2 at 1, here and in
    // the arrays below.
    std::array<bool, 2> here{};
    // The room's line of each seat here (Room::line), named when that line ends.
    std::array<std::int64_t, 2> line{};
    // Seats being taken here: what the room sends them until they are seated.
    std::array<std::optional<Outbox>, 2> pending;
    // Also counts seat-key calls in flight in take and lost, not just requests. Each increment
    // needs its decrement in the callback, or the room never becomes idle and is never dropped.
    int asking = 0; // requests of this instance not yet carried out
    bool closed = false;
    std::chrono::steady_clock::time_point kept{}; // the room's keys last pushed on from here

    // A room may be dropped only when no seat is here or being taken and no callback still expects
    // to find it. Anything new that must keep a room alive has to be counted here.
    bool idle() const {
        return !here[0] && !here[1] && !pending[0] && !pending[1] && asking == 0 && waiting.empty();
    }
};

struct SharedRooms::State : std::enable_shared_from_this<State> {
    boost::asio::io_context& io;
    RedisUrl url;
    rules::RandomSource& deals;
    ByteSource& bytes;
    SharedRoomsReport report;
    SharedRoomsOptions options;
    std::string instance;
    RoomsSink* sink = nullptr;

    std::unique_ptr<RedisClient> commands;
    std::unique_ptr<RedisClient> reader;
    std::unique_ptr<RedisSubscriber> channel;
    std::unique_ptr<RoomDirectory> directory;
    std::unique_ptr<LogFollower> follower;
    std::map<RoomId, std::unique_ptr<Hosted>> rooms;

    // True only between connected() and down(). The directory and the follower are made just after
    // it is set, so code that uses them checks it first or runs from a guarded callback.
    bool up = false;
    bool stopping = false;
    bool outage_told = false;
    int generation = 0; // one per connection to Redis: callbacks of an older one do nothing
    // Counts down from four in connect(). A failure among the four calls down(), whose new
    // generation makes the remaining answers count for nothing.
    int connecting = 0; // answers still awaited before the connection is up
    boost::asio::steady_timer retry;
    std::chrono::milliseconds pause;
    Steady::time_point last_lease_tick{};
    std::int64_t next_request = 1;
    std::int64_t next_seating = 1;
    // Keyed by the number hold() gives out. Whatever is still here when the connection goes is
    // answered as unavailable by tear_down.
    std::map<std::int64_t, Seated> seating; // asked, not yet answered

    State(boost::asio::io_context& context, RedisUrl u, rules::RandomSource& d, ByteSource& b,
          SharedRoomsReport r, SharedRoomsOptions o)
        : io(context), url(std::move(u)), deals(d), bytes(b), report(std::move(r)),
          options(std::move(o)), retry(context), pause(options.first_retry) {
        // Sixteen random bytes become 32 hex digits. The name is the value of this instance's
        // leases and seat keys and part of its answers channel, so two instances must not share
        // one.
        std::array<std::uint8_t, 16> id{};
        bytes.fill(id);
        for (const std::uint8_t byte : id) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", byte);
            instance += hex;
        }
    }

    std::string asks_channel() const { return options.prefix + "asks"; }
    std::string answers_channel() const { return RoomAsks::channel(instance, options.prefix); }

    // A callback that runs only while the state lives and the connection it was made for.
    template <typename F>
    auto guarded(F f) {
        // The generation is taken when the callback is made, not when it runs. A dropped callback
        // undoes nothing, such as a count in asking or a pending seat; that is sound because a new
        // generation also means that tear_down clears the rooms and answers the seatings.
        return [weak = weak_from_this(), g = generation, f = std::move(f)](auto&&... args) {
            const auto self = weak.lock();
            if (self && self->generation == g && self->up) {
                f(*self, std::forward<decltype(args)>(args)...);
            }
        };
    }

    // --- The connection to Redis -------------------------------------------------------

    void connect() {
        ++generation;
        connecting = 4;
        commands = std::make_unique<RedisClient>(io, url);
        reader = std::make_unique<RedisClient>(io, url);
        channel = std::make_unique<RedisSubscriber>(io, url);
        // Not made with guarded(), which would drop these answers: up is still false until the
        // last of them has come.
        const auto answered = [weak = weak_from_this(), g = generation](RedisResult r) {
            const auto self = weak.lock();
            if (!self || self->generation != g || self->up || self->stopping) {
                return;
            }
            if (!r.ok()) {
                self->down(r.why());
                return;
            }
            if (--self->connecting == 0) {
                self->connected();
            }
        };
        // The three connections and the subscription give the four answers awaited. The
        // subscription is among them so that the instance does not count as up before it can hear
        // the answers to its requests.
        commands->connect(answered);
        reader->connect(answered);
        channel->connect(answered);
        channel->subscribe({answers_channel(), asks_channel()}, answered);
    }

    void connected() {
        up = true;
        pause = options.first_retry;
        if (outage_told) {
            report.info("Redis at " + url.describe() + " answers again");
        } else {
            report.info("sharing rooms through Redis at " + url.describe() + " as instance " +
                        instance);
        }
        outage_told = false;
        // Checks the generation but not up, so the first loss noticed starts the teardown. The
        // other clients' losses then carry an old generation and do nothing.
        const auto lost = [weak = weak_from_this(), g = generation](const RedisResult& r) {
            const auto self = weak.lock();
            if (self && self->generation == g) {
                self->down(r.why());
            }
        };
        commands->on_lost(lost);
        reader->on_lost(lost);
        channel->on_lost(lost);
        channel->on_message(guarded([](State& s, const RedisMessage& m) { s.heard(m); }));
        directory = std::make_unique<RoomDirectory>(
            *commands, RoomDirectoryOptions{options.prefix, options.keep, kCodeTries, kCodeWindow});
        follower = std::make_unique<LogFollower>(
            *reader, *commands,
            guarded([](State& s, const std::string& room, std::vector<RoomEvent> events) {
                // The room is looked up by name for each batch, since it may have been dropped
                // between the read and this call; its events are then ignored.
                if (const auto id = room_id_of(room)) {
                    if (Hosted* h = s.find(*id); h != nullptr && h->host) {
                        h->host->on_events(events);
                    }
                }
            }),
            [weak = weak_from_this(), g = generation](const std::string& why) {
                const auto self = weak.lock();
                if (self && self->generation == g) {
                    self->down("the rooms' logs cannot be read: " + why);
                }
            },
            options.prefix);
    }

    // Redis cannot be reached: the games pause. Runs after the call that noticed it returned
    // (a client must not be destroyed inside its own callback).
    void down(const std::string& why) {
        // Remembered before it is cleared: tear_down tells the sink of an outage only if the
        // connection had been up, not after each failed retry.
        const bool was_up = up;
        up = false;
        // Done at once and not in the posted part, so that no guarded callback runs between now
        // and the teardown.
        ++generation;
        if (!outage_told && !stopping) {
            report.warning("Redis at " + url.describe() + " cannot be reached (" + why +
                           "): the games pause until it answers");
            outage_told = true;
        }
        boost::asio::post(io, [weak = weak_from_this(), was_up] {
            if (const auto self = weak.lock()) {
                self->tear_down(was_up);
            }
        });
    }

    void tear_down(bool was_up) {
        if (commands == nullptr) {
            return; // torn down already
        }
        // The map is emptied before the callbacks run, so one that asks for a new seat cannot
        // disturb the loop. At this point up is false, and such a request is turned away at once.
        for (auto& [_, done] : std::exchange(seating, {})) {
            done(unavailable(), {});
        }
        // Rooms, follower and directory all use the clients by reference, so they must go before
        // the clients do.
        rooms.clear();
        follower.reset();
        directory.reset();
        // The clients last: what was pending on them is told `aborted` now (and ignored).
        commands.reset();
        reader.reset();
        channel.reset();
        if (was_up && sink != nullptr) {
            sink->unavailable();
        }
        if (stopping) {
            return;
        }
        retry.expires_after(pause);
        // Doubled after the timer is set, so the first wait is the undoubled one: with a first
        // pause of 1 s and a last of 10 s the waits are 1, 2, 4, 8, 10 and 10 s. connected() sets
        // it back.
        pause = std::min(pause * 2, options.last_retry);
        retry.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
            const auto self = weak.lock();
            if (!ec && self && !self->stopping && self->commands == nullptr) {
                self->connect();
            }
        });
    }

    // Two kinds of message arrive: answers to this instance's own requests, and the name of a room
    // with new requests, which all instances hear. Only the instance holding that room's lease
    // acts on the second kind.
    void heard(const RedisMessage& m) {
        if (m.channel == answers_channel()) {
            const auto answer = parse_answer(m.payload);
            if (!answer) {
                report.warning("an answer that is no answer on " + m.channel);
                return;
            }
            if (const auto id = room_id_of(answer->room)) {
                if (Hosted* h = find(*id); h != nullptr && h->host) {
                    h->host->on_answer(*answer);
                }
            }
        } else if (m.channel == asks_channel()) {
            if (const auto id = room_id_of(m.payload)) {
                if (Hosted* h = find(*id); h != nullptr && h->host && h->host->holds()) {
                    h->host->poll_asks();
                }
            }
        }
    }

    // --- Rooms here --------------------------------------------------------------------

    Hosted* find(RoomId id) {
        const auto it = rooms.find(id);
        return it == rooms.end() ? nullptr : it->second.get();
    }

    // Wall time goes into requests, where other instances must be able to compare it. The lease
    // runs on the steady clock, so that setting the system time neither stretches nor cuts it.
    HostClocks clocks() const {
        return {
            [] {
                return std::chrono::duration_cast<Millis>(
                    std::chrono::system_clock::now().time_since_epoch());
            },
            [] { return std::chrono::duration_cast<Millis>(Steady::now().time_since_epoch()); }};
    }

    // Callers must have checked that the room is not here already, as an entry with this ID would
    // be replaced. The reference stays good while other rooms come and go, because the map holds
    // pointers, and ends when this room is erased.
    Hosted& make(RoomId id) {
        auto h = std::make_unique<Hosted>();
        h->id = id;
        h->name = room_name(id);
        RoomLogOptions log_options;
        log_options.prefix = options.prefix;
        h->host = std::make_unique<RoomHost>(
            *commands, h->name, instance, deals, clocks(),
            guarded([id](State& s, const Outbox& out) { s.delivered(id, out); }), log_options);
        // A second RoomLog with the same name and instance works on the same Redis keys as the
        // host's own, so a lease the host took can be released through it.
        h->log = std::make_unique<RoomLog>(*commands, h->name, instance, log_options);
        Hosted& ref = *h;
        rooms[id] = std::move(h);
        return ref;
    }

    // The room's host, caught up with the log and followed; null when it cannot be read.
    void with_host(RoomId id, std::function<void(Hosted*)> then) {
        // Calls then at once when the room is ready, otherwise later. If the connection is lost
        // meanwhile it is not called at all, and tear_down answers the seating it belonged to.
        if (Hosted* h = find(id)) {
            if (h->ready) {
                then(h);
            } else {
                h->waiting.push_back(std::move(then));
            }
            return;
        }
        Hosted& h = make(id);
        h.waiting.push_back(std::move(then));
        h.host->catch_up(guarded([id](State& s, bool ok) {
            Hosted* room = s.find(id);
            if (room == nullptr) {
                return;
            }
            // Taken out before the calls: a waiting caller keeps the room from being idle, and the
            // drop after a failed read would do nothing.
            auto waiting = std::exchange(room->waiting, {});
            if (!ok) {
                for (auto& w : waiting) {
                    w(nullptr);
                }
                s.drop_if_idle(id);
                return;
            }
            room->ready = true;
            // Following begins right after the last event this copy applied. If the log was read
            // up to event 12, the follower starts with 13, and none is missed between the read and
            // the following.
            s.follower->follow(room->name, room->host->room().events());
            room->host->tick(); // takes the lease when nobody holds it
            for (auto& w : waiting) {
                w(s.find(id));
            }
        }));
    }

    // What a room's change sent: to its seats here (those being taken keep theirs).
    void delivered(RoomId id, const Outbox& out) {
        Hosted* h = find(id);
        if (h == nullptr) {
            return;
        }
        Outbox here;
        for (const Outgoing& o : out) {
            // An engaged pending box means the seat is being taken. Its messages wait there, so
            // the player gets the seat message first and then these, in order.
            auto& pending = h->pending[o.player == 2 ? 1 : 0];
            if (pending) {
                pending->push_back(o);
            } else {
                here.push_back(o);
            }
        }
        const Room& room = h->host->room();
        // A copy with no events yet has no phase worth reading, so it is not taken for closed.
        const bool closed = room.events() > 0 && room.phase() == online::RoomPhase::closed;
        if (sink != nullptr) {
            sink->deliver(id, here, closed);
        }
        if (closed && !h->closed) {
            h->closed = true;
            // With no seats marked here, tick stops renewing their keys and act turns further
            // messages away.
            h->here = {};
            if (!h->entry.room.empty()) {
                directory->expire(h->entry, kClosedKeep, [](RedisResult) {});
            }
            // Posted because this runs inside the host's own call, and dropping the room here
            // would destroy the host under it. The same holds for tick, which walks the map while
            // it calls the hosts.
            later_drop(id);
        }
    }

    void later_drop(RoomId id) {
        boost::asio::post(io, guarded([id](State& s) { s.drop_if_idle(id); }));
    }

    // Tests again when it runs, so that several posted drops of one room do no harm and a player
    // seated since then keeps it.
    void drop_if_idle(RoomId id) {
        Hosted* h = find(id);
        if (h == nullptr || !h->idle()) {
            return;
        }
        if (h->host->holds()) {
            // Lets another instance take the room over at once, without waiting for the lease to
            // run out.
            h->log->release_lease([](LeaseResult) {});
        }
        if (follower) {
            follower->unfollow(h->name);
        }
        rooms.erase(id);
    }

    // A request of a player here to the room's authority; `done` gets the answer.
    // A lost line is named by its `line`.
    void ask(Hosted& h, int player, online::Message message, std::optional<std::int64_t> lost,
             std::function<void(State&, const RoomAnswer&)> done) {
        RoomAsk a;
        a.from = instance;
        a.request = next_request++;
        a.player = player;
        a.lost = lost.has_value();
        a.line = lost.value_or(0);
        a.message = std::move(message);
        // Counted before the request, because a host that holds the lease may answer inside the
        // call. That answer only posts a drop, so h is still there for the test of the lease
        // below.
        ++h.asking;
        const RoomId id = h.id;
        h.host->request(std::move(a),
                        guarded([id, done = std::move(done)](State& s, const RoomAnswer& r) {
                            if (Hosted* room = s.find(id)) {
                                --room->asking;
                            }
                            done(s, r);
                            s.later_drop(id);
                        }));
        if (!h.host->holds()) {
            // The holder reads the asks when told; the command goes after the request's.
            commands->command({"PUBLISH", asks_channel(), h.name}, [](RedisResult) {});
        }
    }

    // --- Seats -------------------------------------------------------------------------

    std::int64_t hold(Seated done) {
        const std::int64_t n = next_seating++;
        seating[n] = std::move(done);
        return n;
    }
    // The first answer to a seating number wins, and a later one finds nothing. The entry is
    // erased before the call, so the callback may ask for another seat.
    void answer(std::int64_t n, Seating s, Outbox out) {
        const auto it = seating.find(n);
        if (it == seating.end()) {
            return;
        }
        Seated done = std::move(it->second);
        seating.erase(it);
        done(std::move(s), std::move(out));
    }

    void create(Seated done) {
        if (!up) {
            done(refused(ErrorCode::busy), {});
            return;
        }
        const std::int64_t n = hold(std::move(done));
        RoomId id = 0;
        do {
            std::array<std::uint8_t, 8> b{};
            bytes.fill(b);
            for (const std::uint8_t byte : b) {
                // Eight bytes, the first one highest: six zeros, then 1 and 2, give 258. Zero is
                // drawn again, as is the ID of a room already here.
                id = (id << 8) | byte;
            }
        } while (id == 0 || find(id) != nullptr);
        Hosted& h = make(id);
        h.entry = {
            h.name, make_token(bytes), make_code(bytes), {make_token(bytes), make_token(bytes)}};
        // The seat counts as being taken before the room opens, so what the opening event sends
        // player 1 is kept for seat().
        h.pending[0].emplace();
        h.host->open(guarded([n, id](State& s, bool ok) {
            Hosted* room = s.find(id);
            if (room == nullptr) {
                return;
            }
            if (!ok) {
                room->pending[0].reset();
                s.answer(n, refused(ErrorCode::busy), {});
                s.drop_if_idle(id);
                return;
            }
            // The directory entry comes only after the first event is in the log, so nobody can
            // look up a room that has no log yet.
            s.enter(n, id, kCodeDraws);
        }));
    }

    // The new room's entry written, with a code no other room has.
    void enter(std::int64_t n, RoomId id, int draws) {
        Hosted* h = find(id);
        directory->enter(h->entry, guarded([n, id, draws](State& s, Entered e, const std::string&) {
                             Hosted* room = s.find(id);
                             if (room == nullptr) {
                                 return;
                             }
                             // Only the code is drawn again; the room, its tokens and its log
                             // stay. Starting at 8, the eighth taken code finds draws at 1 and is
                             // refused as busy.
                             if (e == Entered::code_taken && draws > 1) {
                                 room->entry.code = make_code(s.bytes);
                                 s.enter(n, id, draws - 1);
                                 return;
                             }
                             if (e != Entered::entered) {
                                 room->pending[0].reset();
                                 s.answer(n, refused(ErrorCode::busy), {});
                                 s.drop_if_idle(id);
                                 return;
                             }
                             // Set here because a new room does not pass through with_host: its
                             // copy is current already, having applied its own opening event.
                             room->ready = true;
                             s.follower->follow(room->name, room->host->room().events());
                             s.seat(n, *room, 1, true);
                         }));
    }

    // A seat taken here: the seat message and what the room sent it meanwhile. Joins and
    // resumes took the seat's key before the room heard of them; the creator's is taken here,
    // before the holder's first look at the seats (one connection, answered in order).
    void seat(std::int64_t n, Hosted& h, int player, bool take_key) {
        const std::size_t i = player == 2 ? 1 : 0;
        Outbox out = h.pending[i] ? std::move(*h.pending[i]) : Outbox{};
        h.pending[i].reset();
        h.here[i] = true;
        // Kept as it is now, since the room's line for this seat changes when the player resumes.
        // Later releases and renewals compare with or name this one.
        h.line[i] = h.host->room().line(player);
        if (take_key) {
            h.log->hold_seat(player, [](LeaseResult) {});
        }
        Seating s;
        s.seat = {h.id, player};
        // Only the creator is given the short code to pass on. Player 2 gets an empty one, and
        // each player gets the resume token of their own seat.
        s.message = {player, h.entry.token, player == 1 ? h.entry.code : std::string(),
                     h.entry.resume[i]};
        answer(n, std::move(s), std::move(out));
    }

    // Join (player 2) or resume a seat of a room found in the directory.
    void take(std::int64_t n, const std::string& name, int player, online::Message message) {
        const auto id = room_id_of(name);
        if (!id) {
            answer(n, refused(ErrorCode::no_room), {});
            return;
        }
        directory->entry(
            name,
            guarded([n, id = *id, player, message = std::move(message)](State& s, EntryRead read) {
                if (!read.ok()) {
                    s.answer(n, unavailable(), {});
                    return;
                }
                if (!read.found) {
                    s.answer(n, refused(ErrorCode::no_room), {});
                    return;
                }
                // The callback is kept only in a room of this state, so the plain reference to s
                // does not outlive it.
                s.with_host(id, [&s, n, player, message, entry = read.entry](Hosted* h) {
                    if (h == nullptr) {
                        s.answer(n, unavailable(), {});
                        return;
                    }
                    const std::size_t i = player == 2 ? 1 : 0;
                    // A second attempt at a seat that is still being taken here is refused. A seat
                    // already held here is not, since a player may resume before the old line is
                    // noticed gone.
                    if (h->pending[i] || h->closed) {
                        s.answer(n, refused(h->closed ? ErrorCode::no_room : ErrorCode::room_full),
                                 {});
                        s.later_drop(h->id);
                        return;
                    }
                    h->entry = entry;
                    h->pending[i].emplace();
                    // The seat's key is this instance's before the room hears of the seat: the
                    // holder never finds the seat connected with nobody holding its line, and
                    // the instance of a resumed seat's old line, when it notices that line
                    // gone, finds the seat taken on. A join claims the key only when nobody
                    // has it (a friend joining elsewhere has); a resume takes it.
                    const bool join = std::holds_alternative<online::Join>(message);
                    // The request's text names the room as a player's join would.
                    online::Message request =
                        join ? online::Message(online::Join{entry.token, {}}) : message;
                    ++h->asking;
                    auto then = s.guarded([n, id = h->id, player,
                                           request = std::move(request)](State& st, LeaseResult r) {
                        Hosted* room = st.find(id);
                        if (room == nullptr) {
                            st.answer(n, unavailable(), {});
                            return;
                        }
                        --room->asking;
                        // No answer from Redis means unavailable. An answer that the key is not
                        // ours means another instance has the seat, which for a joining player is
                        // a full room.
                        if (!r.ok() || !r.held) {
                            room->pending[player == 2 ? 1 : 0].reset();
                            st.answer(n, r.ok() ? refused(ErrorCode::room_full) : unavailable(),
                                      {});
                            st.later_drop(id);
                            return;
                        }
                        st.ask_seat(n, *room, player, request);
                    });
                    if (join) {
                        h->log->claim_seat(player, std::move(then));
                    } else {
                        h->log->hold_seat(player, std::move(then));
                    }
                });
            }));
    }

    // The room's authority asked for a seat (join or resume); the seat taken here once done.
    void ask_seat(std::int64_t n, Hosted& h, int player, const online::Message& message) {
        const bool join = std::holds_alternative<online::Join>(message);
        ask(h, player, message, std::nullopt,
            [n, id = h.id, player, join](State& st, const RoomAnswer& r) {
                Hosted* room = st.find(id);
                if (room == nullptr) {
                    st.answer(n, unavailable(), {});
                    return;
                }
                const std::size_t k = player == 2 ? 1 : 0;
                if (const online::Error* e = error_in(r.messages)) {
                    room->pending[k].reset();
                    // The key was taken before the room was asked. Left in place, it would go on
                    // naming this instance for a seat it did not get.
                    room->log->release_seat(player, [](LeaseResult) {});
                    st.answer(n, refused(e->why), {});
                    return;
                }
                if (join) {
                    // The code is for one friend only: once player 2 sits, it is taken out of the
                    // directory, and cleared here so that later calls with this entry do not carry
                    // it.
                    st.directory->drop_code(room->entry, [](RedisResult) {});
                    room->entry.code.clear();
                }
                st.seat(n, *room, player, false);
            });
    }

    void found(std::int64_t n, const Found& f, int player, online::Message message) {
        if (!f.ok()) {
            answer(n, unavailable(), {});
        } else if (f.throttled) {
            answer(n, refused(ErrorCode::throttled), {});
        } else if (f.room.empty()) {
            answer(n, refused(ErrorCode::no_room), {});
        } else {
            // A player of 0 stands for a resume, where the token decides the seat and the
            // directory names it. Joins pass 2.
            take(n, f.room, player == 0 ? f.player : player, std::move(message));
        }
    }

    // The look-up runs before this returns and only while the connection is up, so it may use the
    // directory directly.
    void join(Seated done, const std::function<void(std::int64_t)>& look_up) {
        if (!up) {
            done(refused(ErrorCode::busy), {});
            return;
        }
        look_up(hold(std::move(done)));
    }

    // --- A seated player's messages ------------------------------------------------------

    bool act(SeatRef seat, const online::Message& message) {
        if (!up) {
            return true; // the line is being sent away to come back; its program sends again
        }
        Hosted* h = find(seat.room);
        if (h == nullptr || !h->here[seat.player == 2 ? 1 : 0]) {
            return false;
        }
        const int player = seat.player;
        // A sync changes nothing in the room, so it is answered from this instance's copy, with no
        // request to the holder and no event in the log.
        if (std::holds_alternative<online::SyncRequest>(message)) {
            const Room::Trial t =
                h->host->room().trial([player](Room& r, Outbox& out) { r.sync(player, out); });
            sink->deliver(h->id, t.out, false);
            return true;
        }
        // The answer's messages go to the asking player alone. What a change sends to both players
        // comes through delivered() instead.
        ask(*h, player, message, std::nullopt, [id = h->id, player](State& s, const RoomAnswer& r) {
            Outbox out;
            for (const online::Message& m : r.messages) {
                out.push_back({player, m});
            }
            if (!out.empty() && s.sink != nullptr) {
                s.sink->deliver(id, out, false);
            }
        });
        return true;
    }

    void lost(SeatRef seat) {
        Hosted* h = find(seat.room);
        const std::size_t i = seat.player == 2 ? 1 : 0;
        if (h == nullptr || !h->here[i] || !up) {
            return;
        }
        // Cleared first, so that the next tick does not renew a key that is being released.
        h->here[i] = false;
        // Lost only while the seat's key is still this instance's: when the player resumed
        // through another instance meanwhile, that one holds it. The holder ends the seat only
        // while it is still on this line.
        ++h->asking;
        h->log->release_seat(
            seat.player,
            guarded([id = h->id, player = seat.player, line = h->line[i]](State& s, LeaseResult r) {
                Hosted* room = s.find(id);
                if (room == nullptr) {
                    return;
                }
                --room->asking;
                // A holder still named after our release is another instance, where the player has
                // resumed, so nothing is asked of the room. When Redis gave an error the request
                // is made all the same, and the line number decides.
                if (r.ok() && !r.holder.empty()) {
                    s.later_drop(id);
                    return;
                }
                s.ask(*room, player, online::Leave{}, line, [](State&, const RoomAnswer&) {});
            }));
    }

    void tick() {
        if (!up) {
            return;
        }
        const auto now = Steady::now();
        // The caller may tick as often as it likes; the work is done at most once in kLeaseTick,
        // for all rooms together.
        if (now - last_lease_tick < kLeaseTick) {
            return;
        }
        last_lease_tick = now;
        for (auto& [_, h] : rooms) {
            // Rooms still being opened or read are left out; they get their first lease call on
            // their own path.
            if (!h->ready) {
                continue;
            }
            h->host->tick();
            if (h->host->holds()) {
                if (h->host->room().phase() == online::RoomPhase::away) {
                    h->host->expire();
                }
                h->host->check_seats();
                // The room's keys outlast it while it lives, however long its games go on.
                if (!h->closed && !h->entry.room.empty() && now - h->kept >= options.keep / 3) {
                    // Pushed on every third of the time kept: with 15 minutes, every 5, so that
                    // two missed turns do not lose the keys.
                    h->kept = now;
                    directory->expire(h->entry, options.keep, [](RedisResult) {});
                }
            }
            // Done for seats here whether or not this instance holds the room's lease, as the
            // holder may be elsewhere and judges the seat by this key.
            for (int player = 1; player <= 2; ++player) {
                if (h->here[player == 2 ? 1 : 0]) {
                    renew_seat(*h, player);
                }
            }
        }
    }

    // A seat's key renewed; when it ran out meanwhile (this instance stalled past it, and the
    // holder may have marked the seat lost), this line is sent away to resume; when another
    // instance has the player's newer line (the seat resumed there), to stop.
    void renew_seat(Hosted& h, int player) {
        const std::size_t i = player == 2 ? 1 : 0;
        h.log->renew_seat(
            player, guarded([id = h.id, player, i, line = h.line[i]](State& s, LeaseResult r) {
                Hosted* room = s.find(id);
                // After an error nothing is known, and the next tick tries again. A different line
                // means the player has resumed here since the call was made, and this answer
                // concerns the old one.
                if (!r.ok() || r.held || room == nullptr || !room->here[i] ||
                    room->line[i] != line) {
                    return;
                }
                room->here[i] = false;
                if (s.sink != nullptr) {
                    s.sink->send_away(SeatRef{id, player}, r.holder.empty()
                                                               ? RoomsSink::Away::come_back
                                                               : RoomsSink::Away::elsewhere);
                }
                s.later_drop(id);
            }));
    }

    // Releases the keys and leases so that other instances can go on at once. The commands are
    // only started here, so the io_context must keep running for them to be sent. The rooms stay
    // in the map, but with no seats here a later lost() does nothing.
    void shut_down() {
        stopping = true;
        if (up) {
            for (auto& [_, h] : rooms) {
                for (int player = 1; player <= 2; ++player) {
                    if (h->here[player == 2 ? 1 : 0]) {
                        h->log->release_seat(player, [](LeaseResult) {});
                    }
                }
                if (h->host->holds()) {
                    h->log->release_lease([](LeaseResult) {});
                }
                h->here = {};
            }
        }
        retry.cancel();
    }
};

SharedRooms::SharedRooms(boost::asio::io_context& io, RedisUrl url, rules::RandomSource& deals,
                         ByteSource& bytes, SharedRoomsReport report, SharedRoomsOptions options)
    : state_(std::make_shared<State>(io, std::move(url), deals, bytes, std::move(report),
                                     std::move(options))) {}

// The state is still owned here, so the callbacks' weak pointers would lock; the new generation
// and up being false are what stop them when the clients go. Unanswered seatings are discarded
// without a call, unlike in tear_down. Rooms, follower and directory go before the clients they
// use.
SharedRooms::~SharedRooms() {
    State& s = *state_;
    s.stopping = true;
    s.up = false;
    ++s.generation;
    s.retry.cancel();
    s.seating.clear();
    s.rooms.clear();
    s.follower.reset();
    s.directory.reset();
    s.commands.reset();
    s.reader.reset();
    s.channel.reset();
}

void SharedRooms::start() {
    state_->connect();
}
bool SharedRooms::ready() const {
    return state_->up;
}
const std::string& SharedRooms::instance() const {
    return state_->instance;
}
// Kept by address, so the sink must live as long as messages can still be delivered to it.
void SharedRooms::set_sink(RoomsSink& sink) {
    state_->sink = &sink;
}
void SharedRooms::create(Seated done) {
    state_->create(std::move(done));
}
void SharedRooms::join_token(const std::string& token, Seated done) {
    state_->join(std::move(done), [this, token](std::int64_t n) {
        State& s = *state_;
        // The Join sent along is empty: take() fills in the token from the room's entry, so joins
        // by token and by code reach the room alike.
        s.directory->by_token(
            token, s.guarded([n](State& st, Found f) { st.found(n, f, 2, online::Join{}); }));
    });
}
void SharedRooms::join_code(const std::string& code, const std::string& address, Seated done) {
    state_->join(std::move(done), [this, code, address](std::int64_t n) {
        State& s = *state_;
        s.directory->by_code(code, address, s.guarded([n](State& st, Found f) {
            st.found(n, f, 2, online::Join{});
        }));
    });
}
void SharedRooms::resume(const std::string& token, Seated done) {
    State& s = *state_;
    if (!s.up) {
        // Unlike create and the joins, which are refused as busy, because this player has a seat
        // to come back to.
        done(unavailable(), {}); // the client tries again
        return;
    }
    const std::int64_t n = s.hold(std::move(done));
    s.directory->by_resume(token, s.guarded([n, token](State& st, Found f) {
        st.found(n, f, 0, online::Resume{token});
    }));
}
bool SharedRooms::act(SeatRef seat, const online::Message& message) {
    return state_->act(seat, message);
}
void SharedRooms::lost(SeatRef seat) {
    state_->lost(seat);
}
void SharedRooms::tick() {
    state_->tick();
}
void SharedRooms::shut_down() {
    state_->shut_down();
}
// Counts rooms still being opened or caught up as well as those with seated players.
std::size_t SharedRooms::rooms() const {
    return state_->rooms.size();
}
// Tells whether the room is kept at this instance, not whether this instance has its lease; that
// is RoomHost::holds.
bool SharedRooms::holds(RoomId room) const {
    return state_->rooms.contains(room);
}

} // namespace tessarin::server::store
