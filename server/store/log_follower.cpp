/*
 * Keeps one blocking XREAD going over the followed rooms and hands the entries on as parsed
 * events. The map of last event numbers drives it: each read is built from it, and each delivery
 * moves it forward. The first read waits for the reader's connection id, because a change of rooms
 * ends a blocked read by that id from the other connection. Replies hold the state weakly, so one
 * that comes after the follower is gone does nothing. After the first failure no further read is
 * sent.
 */
#include "server/store/log_follower.h"

#include "server/store/room_log.h"

namespace tessarin::server::store {

struct LogFollower::State : std::enable_shared_from_this<State> {
    RedisClient& reader;
    RedisClient& commands;
    OnEvents on_events;
    OnError on_error;
    std::string prefix;
    std::chrono::milliseconds block;
    std::map<std::string, std::int64_t> after; // room: the last event handed on
    std::string reader_id;                     // the reader's CLIENT ID, once known
    bool asking_id = false;
    bool reading = false;
    std::uint64_t reads = 0; // the reads sent so far
    bool stopped = false;

    State(RedisClient& r, RedisClient& c, OnEvents e, OnError f, std::string p,
          std::chrono::milliseconds b)
        : reader(r), commands(c), on_events(std::move(e)), on_error(std::move(f)),
          prefix(std::move(p)), block(b) {}

    // The room "AB" under the prefix "tessarin:" has the key "tessarin:room:AB:log". deliver()
    // takes this apart again, so the two must change together.
    std::string log_key(const std::string& room) const { return prefix + "room:" + room + ":log"; }

    // The flag is set before the handler runs, so on_error is called at most once, even if the
    // handler leads back here.
    void stop(const std::string& why) {
        if (!stopped) {
            stopped = true;
            on_error(why);
        }
    }

    // Reads when there is something to follow and no read is out.
    void read() {
        if (stopped || reading || after.empty()) {
            return;
        }
        // ask_id() calls read() again once the id is there. Without the id, a read could not be
        // woken.
        if (reader_id.empty()) {
            ask_id();
            return;
        }
        std::vector<std::string> args = {"XREAD", "BLOCK", std::to_string(block.count()),
                                         "STREAMS"};
        // XREAD wants all the keys first and then one id per key in the same order; two walks over
        // the same unchanged map keep them in step. Event 7 is entry 0-7, and Redis answers with
        // the entries after it.
        for (const auto& [room, _] : after) {
            args.push_back(log_key(room));
        }
        for (const auto& [_, last] : after) {
            args.push_back("0-" + std::to_string(last));
        }
        reading = true;
        ++reads;
        reader.command(std::move(args), [weak = weak_from_this()](RedisResult r) {
            if (const auto self = weak.lock()) {
                // Cleared before the reply is taken, since take() ends in read(), which sends
                // nothing while a read counts as out.
                self->reading = false;
                self->take(r);
            }
        });
    }

    void ask_id() {
        // Several rooms may be followed before the id comes; one question serves them all, as the
        // read is built from the map afterwards.
        if (asking_id) {
            return;
        }
        asking_id = true;
        reader.command({"CLIENT", "ID"}, [weak = weak_from_this()](RedisResult r) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->asking_id = false;
            if (!r.ok() || r.reply.type != ReplyType::integer) {
                self->stop("the reader's id: " + (r.ok() ? describe(r.reply) : r.why()));
                return;
            }
            self->reader_id = std::to_string(r.reply.integer);
            self->read();
        });
    }

    void take(const RedisResult& r) {
        if (!r.ok()) {
            stop(r.why());
            return;
        }
        // Null: the block ran out or was woken.
        for (const Reply& stream : r.reply.is_array() ? r.reply.elements : std::vector<Reply>{}) {
            if (!deliver(stream)) {
                return;
            }
        }
        read();
    }

    bool deliver(const Reply& stream) {
        if (!stream.is_array() || stream.elements.size() != 2 || !stream.elements[1].is_array()) {
            stop("a log read as " + describe(stream));
            return false;
        }
        const std::string& key = stream.elements[0].text;
        const std::string head = prefix + "room:";
        const std::string tail = ":log";
        // The length test catches a key whose head and tail share a colon: "tessarin:room:log"
        // passes both other tests but has 17 characters, fewer than the 14 + 4 they need, and
        // names no room.
        if (!key.starts_with(head) || !key.ends_with(tail) ||
            key.size() <= head.size() + tail.size()) {
            stop("a log read from " + key);
            return false;
        }
        const std::string room = key.substr(head.size(), key.size() - head.size() - tail.size());
        const auto it = after.find(room);
        if (it == after.end()) {
            return true; // no longer followed
        }
        std::vector<RoomEvent> events;
        for (const Reply& entry : stream.elements[1].elements) {
            // An entry is its id and a field list, here exactly the field "e" and its value. The
            // shape is checked before the inner elements are used, as they may not be there.
            const bool shaped = entry.is_array() && entry.elements.size() == 2 &&
                                entry.elements[1].is_array() &&
                                entry.elements[1].elements.size() == 2 &&
                                entry.elements[1].elements[0].is_string("e");
            const auto event =
                shaped ? parse_event(entry.elements[1].elements[1].text) : std::nullopt;
            // The number inside the event must match the entry's id, because the next read starts
            // from an id made of that number.
            if (!event || event->number != event_number_of_id(entry.elements[0].text)) {
                stop("an entry of " + key + " that is no event: " + describe(entry));
                return false;
            }
            events.push_back(*event);
        }
        if (!events.empty()) {
            // Moved forward before the handler runs: the handler may unfollow this room, which
            // erases the entry that the iterator points to.
            it->second = events.back().number;
            on_events(room, std::move(events));
        }
        return true;
    }

    // The rooms changed: a read that is out is woken, to start again with them.
    void wake() {
        // A blocked read knows only the rooms it was sent with. Woken, it answers null, and take()
        // sends the next one from the changed map.
        if (reading && !reader_id.empty()) {
            unblock(reads);
        } else {
            read();
        }
    }

    // The reader's connection is not this one, so the read may not have reached Redis when
    // the unblock does: then nothing was woken, and the unblock goes again while that read is
    // out (until Redis blocks it, or answers it).
    void unblock(std::uint64_t read_number) {
        commands.command({"CLIENT", "UNBLOCK", reader_id},
                         [weak = weak_from_this(), read_number](RedisResult r) {
                             const auto self = weak.lock();
                             // 0 means that no client was blocked. The read number stops the
                             // retries once that read was answered, so they do not go on against a
                             // later read, which was built from a newer map.
                             if (self && r.ok() && r.reply.integer == 0 && self->reading &&
                                 self->reads == read_number && !self->stopped) {
                                 self->unblock(read_number);
                             }
                         });
    }
};

LogFollower::LogFollower(RedisClient& reader, RedisClient& commands, OnEvents on_events,
                         OnError on_error, std::string prefix, std::chrono::milliseconds block)
    : state_(std::make_shared<State>(reader, commands, std::move(on_events), std::move(on_error),
                                     std::move(prefix), block)) {}

LogFollower::~LogFollower() = default;

void LogFollower::follow(const std::string& room, std::int64_t after) {
    // Sets the place even for a room already followed, which is how a caller starts again from
    // another event.
    state_->after[room] = after;
    state_->wake();
}

void LogFollower::unfollow(const std::string& room) {
    // A room that was not followed changes nothing, so a read that is out is left alone.
    if (state_->after.erase(room) > 0) {
        state_->wake();
    }
}

bool LogFollower::following(const std::string& room) const {
    return state_->after.contains(room);
}

} // namespace tessarin::server::store
