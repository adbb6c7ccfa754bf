/*
 * Keeps a room's event log, its lease and its two seat keys in Redis, running each check of who
 * holds a key and the write that depends on it as one Lua script, so that no other client can act
 * in between. The members fill in keys and arguments, send one command and turn the reply into a
 * result for the caller's callback. Lease and seat calls share scripts and one reply reader, while
 * appends and reads check event numbers. The reply handlers capture what they need by value and
 * never the object, so an answer may arrive after it is gone.
 */
#include "server/store/room_log.h"

#include <charconv>

namespace tessarin::server::store {

namespace {

// Each script answers {holder or status, number}.

// KEYS: lease (or a seat). ARGV: instance, lease ms.
constexpr const char* kTake = R"(
redis.call('SET', KEYS[1], ARGV[1], 'NX', 'PX', ARGV[2])
local holder = redis.call('GET', KEYS[1])
if holder == ARGV[1] then redis.call('PEXPIRE', KEYS[1], ARGV[2]) end
return {holder or '', 0}
)";

// KEYS: lease (or a seat), log. ARGV: instance, lease ms, keep ms.
constexpr const char* kRenew = R"(
local holder = redis.call('GET', KEYS[1])
if holder == ARGV[1] then
  redis.call('PEXPIRE', KEYS[1], ARGV[2])
  redis.call('PEXPIRE', KEYS[2], ARGV[3])
end
return {holder or '', 0}
)";

// KEYS: lease (or a seat). ARGV: instance.
constexpr const char* kRelease = R"(
local holder = redis.call('GET', KEYS[1])
if holder == ARGV[1] then
  redis.call('DEL', KEYS[1])
  return {'', 0}
end
return {holder or '', 0}
)";

// KEYS: seat. ARGV: instance, lease ms.
constexpr const char* kHold = R"(
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
return {ARGV[1], 0}
)";

// KEYS: lease, log. ARGV: instance, event number, event text, keep ms.
constexpr const char* kAppend = R"(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return {'not-holder', 0} end
local n = tonumber(ARGV[2])
local top = redis.call('XREVRANGE', KEYS[2], '+', '-', 'COUNT', 1)
local last = 0
if #top > 0 then last = tonumber(string.match(top[1][1], '^0%-(%d+)$')) end
if last >= n then return {'taken', last} end
if last ~= n - 1 then return {'gap', last} end
redis.call('XADD', KEYS[2], '0-' .. n, 'e', ARGV[3])
redis.call('PEXPIRE', KEYS[2], ARGV[4])
return {'written', n}
)";

std::string ms(std::chrono::milliseconds t) {
    return std::to_string(t.count());
}

// A script's {text, number}; false when the reply is not one.
bool pair_of(const Reply& r, std::string& text, std::int64_t& number) {
    // The size is tested first, so that both elements exist when their types are read. Redis turns
    // a script's Lua string into a bulk reply and its number into an integer. On false, neither
    // output has been touched.
    if (!r.is_array() || r.elements.size() != 2 || r.elements[1].type != ReplyType::integer ||
        (r.elements[0].type != ReplyType::bulk && r.elements[0].type != ReplyType::simple)) {
        return false;
    }
    text = r.elements[0].text;
    number = r.elements[1].integer;
    return true;
}

} // namespace

// "0-17" gives 17, while "1-17", "0-" and "0-17x" give 0. Zero can stand for failure because an
// empty log counts as ending at 0, which makes 1 the first number an append accepts.
std::int64_t event_number_of_id(std::string_view id) {
    if (!id.starts_with("0-")) {
        return 0;
    }
    id.remove_prefix(2);
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), n);
    return error == std::errc{} && end == id.data() + id.size() ? n : 0;
}

// The keys are built from options_, since the parameter has been moved from by then. This relies
// on options_ being declared before the keys in the class, as members are initialized in
// declaration order.
RoomLog::RoomLog(RedisClient& redis, std::string room, std::string instance, RoomLogOptions options)
    : redis_(redis), instance_(std::move(instance)), options_(std::move(options)),
      log_key_(options_.prefix + "room:" + room + ":log"),
      lease_key_(options_.prefix + "room:" + room + ":lease"),
      seat_keys_{options_.prefix + "room:" + room + ":seat:1",
                 options_.prefix + "room:" + room + ":seat:2"} {}

namespace {

// Serves leases and seats alike: held means that the name the script answered equals this
// instance's. After an error the holder is empty too, so an empty holder means nobody only when
// ok() is true.
RedisCallback lease_answer(std::string instance, std::function<void(LeaseResult)> done) {
    return [instance = std::move(instance), done = std::move(done)](RedisResult r) {
        LeaseResult lease;
        std::int64_t unused = 0;
        if (!r.ok()) {
            lease.error = r.why();
        } else if (!pair_of(r.reply, lease.holder, unused)) {
            lease.error = "an answer that is no lease: " + describe(r.reply);
        } else {
            lease.held = lease.holder == instance;
        }
        done(std::move(lease));
    };
}

} // namespace

// If A holds the lease and B calls this, the SET does nothing and B is told the holder is A. If A
// calls again, its expiry starts afresh. The "1" tells EVAL how many of the following arguments
// are keys.
void RoomLog::take_lease(std::function<void(LeaseResult)> done) {
    redis_.command({"EVAL", kTake, "1", lease_key_, instance_, ms(options_.lease)},
                   lease_answer(instance_, std::move(done)));
}

// A lease that has run out is not created again here: the answer has an empty holder, and only
// take_lease can get it back.
void RoomLog::renew_lease(std::function<void(LeaseResult)> done) {
    redis_.command({"EVAL", kRenew, "2", lease_key_, log_key_, instance_, ms(options_.lease),
                    ms(options_.keep)},
                   lease_answer(instance_, std::move(done)));
}

// The script compares before it deletes, so a release that comes after the lease expired and
// passed to another instance leaves that one's lease alone.
void RoomLog::release_lease(std::function<void(LeaseResult)> done) {
    redis_.command({"EVAL", kRelease, "1", lease_key_, instance_},
                   lease_answer(instance_, std::move(done)));
}

// The script overwrites the key unconditionally and answers with this instance's name, so held is
// true whenever it ran. Player 2 maps to the second key and any other number to the first.
void RoomLog::hold_seat(int player, std::function<void(LeaseResult)> done) {
    redis_.command(
        {"EVAL", kHold, "1", seat_keys_[player == 2 ? 1 : 0], instance_, ms(options_.lease)},
        lease_answer(instance_, std::move(done)));
}

void RoomLog::claim_seat(int player, std::function<void(LeaseResult)> done) {
    redis_.command(
        {"EVAL", kTake, "1", seat_keys_[player == 2 ? 1 : 0], instance_, ms(options_.lease)},
        lease_answer(instance_, std::move(done)));
}

// This also extends the log's expiry, even when another instance has the room's lease, so a
// connected seat keeps the log alive.
void RoomLog::renew_seat(int player, std::function<void(LeaseResult)> done) {
    redis_.command({"EVAL", kRenew, "2", seat_keys_[player == 2 ? 1 : 0], log_key_, instance_,
                    ms(options_.lease), ms(options_.keep)},
                   lease_answer(instance_, std::move(done)));
}

void RoomLog::release_seat(int player, std::function<void(LeaseResult)> done) {
    redis_.command({"EVAL", kRelease, "1", seat_keys_[player == 2 ? 1 : 0], instance_},
                   lease_answer(instance_, std::move(done)));
}

// One MGET reads both seats at the same moment. On failure both names are passed on empty, so the
// error must be checked before a seat is taken as unheld.
void RoomLog::seat_holders(
    std::function<void(std::array<std::string, 2>, std::string error)> done) {
    redis_.command({"MGET", seat_keys_[0], seat_keys_[1]}, [done = std::move(done)](RedisResult r) {
        std::array<std::string, 2> holders;
        if (!r.ok()) {
            done(holders, r.why());
        } else if (!r.reply.is_array() || r.reply.elements.size() != 2) {
            done(holders, "seats read as " + describe(r.reply));
        } else {
            holders = {r.reply.elements[0].text, r.reply.elements[1].text};
            done(holders, {});
        }
    });
}

// With a log ending at 4, event 5 is written, event 4 answers taken and event 7 answers gap, both
// with last 4. The lease is checked first, and not-holder answers 0 without looking at the log.
void RoomLog::append(const RoomEvent& event, std::function<void(AppendResult)> done) {
    redis_.command({"EVAL", kAppend, "2", lease_key_, log_key_, instance_,
                    std::to_string(event.number), event_text(event), ms(options_.keep)},
                   [done = std::move(done)](RedisResult r) {
                       AppendResult a;
                       std::string status;
                       // The status starts as failed, so the error branches set only the text. A
                       // failed call may still have written the event; sending it again then
                       // answers taken.
                       if (!r.ok()) {
                           a.error = r.why();
                       } else if (!pair_of(r.reply, status, a.last)) {
                           a.error = "an answer that is no append: " + describe(r.reply);
                       } else if (status == "written") {
                           a.status = AppendStatus::written;
                       } else if (status == "not-holder") {
                           a.status = AppendStatus::not_holder;
                       } else if (status == "taken") {
                           a.status = AppendStatus::taken;
                       } else if (status == "gap") {
                           a.status = AppendStatus::gap;
                       } else {
                           a.error = "an append answered " + status;
                       }
                       done(std::move(a));
                   });
}

void RoomLog::read(std::int64_t after, std::function<void(LogRead)> done, std::size_t count) {
    // XRANGE includes its start, so reading after event 4 begins at "0-5".
    std::vector<std::string> args = {"XRANGE", log_key_, "0-" + std::to_string(after + 1), "+"};
    if (count > 0) {
        args.insert(args.end(), {"COUNT", std::to_string(count)});
    }
    redis_.command(std::move(args), [done = std::move(done)](RedisResult r) {
        LogRead read;
        if (!r.ok()) {
            read.error = r.why();
        } else if (!r.reply.is_array()) {
            read.error = "a log read answered " + describe(r.reply);
        }
        // The first bad entry sets the error and ends the loop, so the events returned have no
        // hole where an entry was dropped.
        for (std::size_t i = 0; read.ok() && i < r.reply.elements.size(); ++i) {
            const Reply& entry = r.reply.elements[i];
            // An entry is its ID followed by a list of one field, "e", and its value. Each size is
            // tested before the elements behind it are used.
            const bool shaped = entry.is_array() && entry.elements.size() == 2 &&
                                entry.elements[1].is_array() &&
                                entry.elements[1].elements.size() == 2 &&
                                entry.elements[1].elements[0].is_string("e");
            const std::optional<RoomEvent> event =
                shaped ? parse_event(entry.elements[1].elements[1].text) : std::nullopt;
            // The number inside the event's text must match the one in its ID; an event under the
            // wrong ID would otherwise be applied out of turn.
            if (!event || event->number != event_number_of_id(entry.elements[0].text)) {
                read.error = "an entry of the log that is no event: " + describe(entry);
            } else {
                read.events.push_back(*event);
            }
        }
        done(std::move(read));
    });
}

} // namespace tessarin::server::store
