/*
 * Keeps the ways to find a room in Redis: a hash with its token, code and resume tokens, and one
 * key per token or code whose value leads back to the room's id. Steps that must not be torn apart
 * run as Lua scripts, which Redis executes without other commands in between. Lookups by token,
 * code or resume token end in found_in, which turns a key's value into a Found. The keys live for
 * a limited time, so the owner of a room has to call expire again and again while the room lasts.
 * Callbacks capture no pointer to the directory.
 */
#include "server/store/room_directory.h"

namespace tessarin::server::store {

namespace {

// KEYS: entry, token, code, resume 1, resume 2. ARGV: room, token, code, resume 1, resume 2,
// keep ms.
constexpr const char* kEnter = R"(
if not redis.call('SET', KEYS[3], ARGV[1], 'NX', 'PX', ARGV[6]) then return 'code-taken' end
redis.call('DEL', KEYS[1])
redis.call('HSET', KEYS[1], 'token', ARGV[2], 'code', ARGV[3], 'resume1', ARGV[4],
           'resume2', ARGV[5])
redis.call('PEXPIRE', KEYS[1], ARGV[6])
redis.call('SET', KEYS[2], ARGV[1], 'PX', ARGV[6])
redis.call('SET', KEYS[4], ARGV[1] .. ' 1', 'PX', ARGV[6])
redis.call('SET', KEYS[5], ARGV[1] .. ' 2', 'PX', ARGV[6])
return 'entered'
)";

// KEYS: tries, code. ARGV: window ms, tries.
constexpr const char* kByCode = R"(
local n = redis.call('INCR', KEYS[1])
if n == 1 then redis.call('PEXPIRE', KEYS[1], ARGV[1]) end
if n > tonumber(ARGV[2]) then return {'throttled', ''} end
return {'found', redis.call('GET', KEYS[2]) or ''}
)";

// KEYS: entry, code. ARGV: room.
constexpr const char* kDropCode = R"(
if redis.call('GET', KEYS[2]) == ARGV[1] then redis.call('DEL', KEYS[2]) end
if redis.call('EXISTS', KEYS[1]) == 1 then redis.call('HSET', KEYS[1], 'code', '') end
return 1
)";

// KEYS: every key of the room. ARGV: ms.
constexpr const char* kExpire = R"(
for i = 1, #KEYS do redis.call('PEXPIRE', KEYS[i], ARGV[1]) end
return 1
)";

std::string ms(std::chrono::milliseconds t) {
    return std::to_string(t.count());
}

// A room key's value: "<room>", or "<room> <player>" for a resume token.
Found found_in(const Reply& value, bool with_player) {
    // A missing key leaves Found empty with ok() true: no such room is an answer, not an error.
    Found f;
    if (value.is_null()) {
        return f;
    }
    const std::string& v = value.text;
    // "r1" is a value without a player, "r1 2" is room "r1" and seat 2. Either form where the
    // other is expected is an error, as are "r1 3" and an empty value. The first space ends the
    // room, so a room's id must not contain one.
    const std::size_t space = v.find(' ');
    if (!with_player && space == std::string::npos && !v.empty()) {
        f.room = v;
    } else if (with_player && space != std::string::npos && space > 0 &&
               (v.substr(space + 1) == "1" || v.substr(space + 1) == "2")) {
        f.room = v.substr(0, space);
        // The text after the space was found to be "1" or "2" above, so the last character is the
        // seat's digit.
        f.player = v.back() - '0';
    } else {
        f.error = "a room key holding " + describe(value);
    }
    return f;
}

} // namespace

RoomDirectory::RoomDirectory(RedisClient& redis, RoomDirectoryOptions options)
    : redis_(redis), options_(std::move(options)) {}

// The names built here are shared by writing, lookup and expiry. A changed pattern would leave
// keys already in Redis unfound until they expire.
std::string RoomDirectory::entry_key(const std::string& room) const {
    return options_.prefix + "room:" + room + ":entry";
}
std::string RoomDirectory::token_key(const std::string& token) const {
    return options_.prefix + "token:" + token;
}
std::string RoomDirectory::code_key(const std::string& code) const {
    return options_.prefix + "code:" + code;
}
std::string RoomDirectory::resume_key(const std::string& token) const {
    return options_.prefix + "resume:" + token;
}

void RoomDirectory::enter(const RoomEntry& e, std::function<void(Entered, std::string)> done) {
    // "5" tells Redis how many of the following arguments are KEYS; the rest are ARGV, and both
    // orders must match kEnter. The script claims the code first, with NX, so a taken code returns
    // before anything is written. NX asks whether the key exists, not whose it is: entering the
    // same room twice also answers code_taken. The old hash is deleted before the new fields are
    // set, so none of its fields remain.
    redis_.command({"EVAL", kEnter, "5", entry_key(e.room), token_key(e.token), code_key(e.code),
                    resume_key(e.resume[0]), resume_key(e.resume[1]), e.room, e.token, e.code,
                    e.resume[0], e.resume[1], ms(options_.keep)},
                   [done = std::move(done)](RedisResult r) {
                       if (!r.ok()) {
                           done(Entered::failed, r.why());
                       } else if (r.reply.is_string("entered")) {
                           done(Entered::entered, {});
                       } else if (r.reply.is_string("code-taken")) {
                           done(Entered::code_taken, {});
                       } else {
                           done(Entered::failed, "a room entered answered " + describe(r.reply));
                       }
                   });
}

void RoomDirectory::entry(const std::string& room, std::function<void(EntryRead)> done) {
    redis_.command({"HMGET", entry_key(room), "token", "code", "resume1", "resume2"},
                   [room, done = std::move(done)](RedisResult r) {
                       EntryRead read;
                       // Bound before the checks, but harmless on a failed call, as its elements
                       // are looked at after r.ok() and the array test.
                       const auto& f = r.reply.elements;
                       if (!r.ok()) {
                           read.error = r.why();
                       } else if (!r.reply.is_array() || f.size() != 4) {
                           // HMGET answers a missing hash with four nulls, not with an error, so a
                           // null token means there is no such room. An empty code is no null:
                           // drop_code leaves '' there, and it reads back as an empty
                           // RoomEntry::code.
                           read.error = "a room entry read as " + describe(r.reply);
                       } else if (!f[0].is_null()) {
                           read.found = true;
                           read.entry = {room, f[0].text, f[1].text, {f[2].text, f[3].text}};
                       }
                       done(std::move(read));
                   });
}

// An expired token and one that never existed look the same: an empty room and no error.
void RoomDirectory::by_token(const std::string& token, std::function<void(Found)> done) {
    redis_.command({"GET", token_key(token)}, [done = std::move(done)](RedisResult r) {
        Found f;
        if (!r.ok()) {
            f.error = r.why();
        } else {
            f = found_in(r.reply, false);
        }
        done(std::move(f));
    });
}

void RoomDirectory::by_code(const std::string& code, const std::string& address,
                            std::function<void(Found)> done) {
    // kByCode counts the try before it looks at the code, so right and wrong codes count alike.
    // The first try starts the window and later ones do not prolong it: with 10 tries in 60000 ms,
    // the 11th within a minute of the first gets 'throttled' without the code being read, and
    // counting starts anew once the key expires.
    redis_.command({"EVAL", kByCode, "2", options_.prefix + "tries:" + address, code_key(code),
                    ms(options_.code_window), std::to_string(options_.code_tries)},
                   [done = std::move(done)](RedisResult r) {
                       Found f;
                       const auto& pair = r.reply.elements;
                       if (!r.ok()) {
                           f.error = r.why();
                       } else if (!r.reply.is_array() || pair.size() != 2) {
                           f.error = "a code looked up answered " + describe(r.reply);
                       } else if (pair[0].is_string("throttled")) {
                           f.throttled = true;
                       } else if (!pair[1].text.empty()) {
                           // The script turns a missing code into '', which is kept away from
                           // found_in because that would report an empty value as an error; Found
                           // stays empty instead.
                           f = found_in(pair[1], false);
                       }
                       done(std::move(f));
                   });
}

void RoomDirectory::by_resume(const std::string& token, std::function<void(Found)> done) {
    redis_.command({"GET", resume_key(token)}, [done = std::move(done)](RedisResult r) {
        Found f;
        if (!r.ok()) {
            f.error = r.why();
        } else {
            // A resume token's value also names the seat, hence the form with a player.
            f = found_in(r.reply, true);
        }
        done(std::move(f));
    });
}

// The code key is deleted while it still names this room: it may have expired and been claimed by
// another room since. The hash is changed only if it exists, because HSET would otherwise create
// an entry with no expiry and no token. `e` must still carry the code that is to be dropped.
void RoomDirectory::drop_code(const RoomEntry& e, std::function<void(RedisResult)> done) {
    redis_.command({"EVAL", kDropCode, "2", entry_key(e.room), code_key(e.code), e.room},
                   std::move(done));
}

void RoomDirectory::expire(const RoomEntry& e, std::chrono::milliseconds after,
                           std::function<void(RedisResult)> done) {
    std::vector<std::string> args = {"EVAL",
                                     kExpire,
                                     "4",
                                     entry_key(e.room),
                                     token_key(e.token),
                                     resume_key(e.resume[0]),
                                     resume_key(e.resume[1])};
    // Once the code is dropped, an entry with an empty code leaves the code key out. kExpire does
    // not compare owners, so passing the old code would change the lifetime of a key that another
    // room may hold by then.
    if (!e.code.empty()) {
        args[2] = "5";
        args.push_back(code_key(e.code));
    }
    // The time goes in last, since it must follow the keys: with a code there are 5 KEYS and then
    // ARGV[1]. PEXPIRE skips keys that are gone, and a time of zero or less deletes those that
    // exist.
    args.push_back(ms(after));
    redis_.command(std::move(args), std::move(done));
}

} // namespace tessarin::server::store
