/*
 * Carries room requests and their answers between instances as Redis text. A request leaves
 * through add as one stream entry and comes back through read, where ask_of checks and decodes it;
 * request_of then turns it into what the room's authority takes. The decision travels the other
 * way: answer_of picks what the asker has to be told, answer publishes it as answer_text, and
 * parse_answer reads that text at the other end. Each format has one writer and one reader here,
 * which must change together. Reading deletes nothing: a handled entry goes with remove.
 */
#include "server/store/room_asks.h"

#include "online/protocol/codec.h"

#include <charconv>
#include <memory>

namespace tessarin::server::store {

namespace {

constexpr std::string_view kGlue = "; ";
constexpr std::string_view kLost = "lost ";

// Takes a non-negative decimal in its one plain spelling: "0" and "42" pass, while "", "-5", "07",
// "12x" and a value beyond 64 bits give nothing. from_chars stops quietly at the first foreign
// character, so `end` has to be compared with the end of the text.
std::optional<std::int64_t> number_of(std::string_view text) {
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || (text.size() > 1 && text[0] == '0') || text[0] == '-' ||
        error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return n;
}

// `key=value` at the front of `text`, up to the next space; the value, and `text` after it.
std::optional<std::string_view> field(std::string_view& text, std::string_view key) {
    // The size is tested before text[key.size()] is read, so a text that ends right after the key
    // is refused and not read past its end.
    if (!text.starts_with(key) || text.size() <= key.size() || text[key.size()] != '=') {
        return std::nullopt;
    }
    text.remove_prefix(key.size() + 1);
    // With key "room", "room=r1 q=7 e=12" yields "r1" and leaves "q=7 e=12" for the next call. At
    // the last field find gives npos, which min turns into the whole rest. The value is a view
    // into the caller's text and may be empty.
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view value = text.substr(0, end);
    text.remove_prefix(end);
    if (!text.empty()) {
        text.remove_prefix(1);
    }
    return value;
}

// Reads one XRANGE entry, [id, [from, .., q, .., p, .., m, ..]]. Names sit at even places and
// values at odd ones, in the order add writes them; a field added there changes the count of 8 and
// the indexes here.
std::optional<RoomAsk> ask_of(const Reply& entry) {
    if (!entry.is_array() || entry.elements.size() != 2 || !entry.elements[1].is_array() ||
        entry.elements[1].elements.size() != 8) {
        return std::nullopt;
    }
    const std::vector<Reply>& f = entry.elements[1].elements;
    if (!f[0].is_string("from") || !f[2].is_string("q") || !f[4].is_string("p") ||
        !f[6].is_string("m")) {
        return std::nullopt;
    }
    RoomAsk ask;
    ask.id = entry.elements[0].text;
    ask.from = f[1].text;
    const auto request = number_of(f[3].text);
    const auto player = number_of(f[5].text);
    if (!request || !player || (*player != 1 && *player != 2)) {
        return std::nullopt;
    }
    ask.request = *request;
    ask.player = static_cast<int>(*player);
    // A lost connection has no message: "lost 3" gives lost = true and line = 3, and returns
    // before the text would be decoded as a message.
    if (std::string_view m = f[7].text; m.starts_with(kLost)) {
        m.remove_prefix(kLost.size());
        const auto line = number_of(m);
        if (!line) {
            return std::nullopt;
        }
        ask.lost = true;
        ask.line = *line;
        return ask;
    }
    const online::Decoded d = online::decode(f[7].text);
    if (!d.message || !online::from_client(*d.message)) {
        return std::nullopt;
    }
    ask.message = *d.message;
    return ask;
}

} // namespace

// `lost` is looked at first because such an ask holds a default message, which says nothing about
// the request.
std::optional<RoomRequest> request_of(const RoomAsk& ask, Millis at) {
    RoomRequest r;
    r.player = ask.player;
    r.at = at;
    r.from = ask.from;
    r.id = ask.request;
    if (ask.lost) {
        r.kind = RoomRequest::Kind::lost;
        r.line = ask.line;
        return r;
    }
    if (const auto* m = std::get_if<online::MoveRequest>(&ask.message)) {
        r.kind = RoomRequest::Kind::move;
        r.move = *m;
    } else if (const auto* n = std::get_if<online::SetName>(&ask.message)) {
        r.kind = RoomRequest::Kind::name;
        r.name = n->name;
    } else if (std::holds_alternative<online::Leave>(ask.message)) {
        r.kind = RoomRequest::Kind::leave;
    } else if (std::holds_alternative<online::Join>(ask.message) && ask.player == 2) {
        r.kind = RoomRequest::Kind::join;
    } else if (std::holds_alternative<online::Resume>(ask.message)) {
        r.kind = RoomRequest::Kind::resume;
    } else {
        // A join of player 1 ends here too, as the branch above takes a join for player 2 alone.
        return std::nullopt;
    }
    return r;
}

RoomAnswer answer_of(const std::string& room, const Decision& d, std::int64_t events) {
    RoomAnswer a{room, d.request.id, events, {}};
    const bool seating =
        d.request.kind == RoomRequest::Kind::join || d.request.kind == RoomRequest::Kind::resume;
    // A refused join or resume is answered with the error alone, whatever d.answer holds.
    // Otherwise messages are copied when the decision made no event; with events the list stays
    // empty, and `events` tells the asker how far to read the log.
    if (seating && !d.accepted) {
        a.messages.push_back(online::Error{d.request.kind == RoomRequest::Kind::join
                                               ? online::ErrorCode::room_full
                                               : online::ErrorCode::no_room,
                                           online::kProtocolVersion});
    } else if (d.events.empty()) {
        for (const Outgoing& o : d.answer) {
            if (o.player == d.request.player) {
                a.messages.push_back(o.message);
            }
        }
    }
    return a;
}

// Gives for example "room=r1 q=7 e=12", with "; " and a text for each message. The room's id must
// hold neither a space nor "; ", since parse_answer cuts the head there.
std::string answer_text(const RoomAnswer& a) {
    std::string text =
        "room=" + a.room + " q=" + std::to_string(a.request) + " e=" + std::to_string(a.events);
    for (const online::Message& m : a.messages) {
        text += kGlue;
        text += online::encode(m);
    }
    return text;
}

std::optional<RoomAnswer> parse_answer(std::string_view text) {
    const std::size_t head_end = std::min(text.find(kGlue), text.size());
    std::string_view head = text.substr(0, head_end);
    std::string_view rest = text.substr(head_end);
    RoomAnswer a;
    // Each call takes its field off the front of `head`, so these three must run in the order
    // answer_text writes them.
    const auto room = field(head, "room");
    const auto request = field(head, "q");
    const auto events = field(head, "e");
    const auto q = request ? number_of(*request) : std::nullopt;
    const auto e = events ? number_of(*events) : std::nullopt;
    if (!room || room->empty() || !q || !e || !head.empty()) {
        return std::nullopt;
    }
    a.room = std::string(*room);
    a.request = *q;
    a.events = *e;
    // `rest` is either empty or begins with the glue, both at the start and after each round, so
    // removing the glue's length is within bounds. One message that does not decode, or is not
    // from_server's, voids the whole answer.
    while (!rest.empty()) {
        rest.remove_prefix(kGlue.size());
        const std::size_t end = std::min(rest.find(kGlue), rest.size());
        const online::Decoded d = online::decode(rest.substr(0, end));
        if (!d.message || !online::from_server(*d.message)) {
            return std::nullopt;
        }
        a.messages.push_back(*d.message);
        rest.remove_prefix(end);
    }
    return a;
}

// key_ is built from prefix_ because the parameter has been moved from by then; this relies on
// prefix_ being declared before key_ in the class. Room "r1" gets "tessarin:room:r1:asks" by
// default.
RoomAsks::RoomAsks(RedisClient& redis, const std::string& room, std::string prefix,
                   std::chrono::milliseconds keep)
    : redis_(redis), prefix_(std::move(prefix)), keep_(keep),
      key_(prefix_ + "room:" + room + ":asks") {}

// The asking and the answering instance must use the same prefix, or the answer goes to a channel
// nobody hears.
std::string RoomAsks::channel(const std::string& instance, const std::string& prefix) {
    return prefix + "instance:" + instance;
}

void RoomAsks::add(const RoomAsk& ask, std::function<void(RedisResult)> done) {
    // The two commands are answered in order: `done` gets the XADD's answer (the entry's ID),
    // or the PEXPIRE's error.
    auto added = std::make_shared<RedisResult>();
    // "~" lets Redis trim loosely, so the stream may hold somewhat more than 1000 entries before
    // the oldest go, and "*" has Redis choose the ID. The callbacks share `added` and do not touch
    // this object.
    redis_.command(
        {"XADD", key_, "MAXLEN", "~", "1000", "*", "from", ask.from, "q",
         std::to_string(ask.request), "p", std::to_string(ask.player), "m",
         ask.lost ? std::string(kLost) + std::to_string(ask.line) : online::encode(ask.message)},
        [added](RedisResult r) { *added = std::move(r); });
    redis_.command({"PEXPIRE", key_, std::to_string(keep_.count())},
                   [added, done = std::move(done)](RedisResult r) {
                       // A failed PEXPIRE is reported although the entry has been added, so an
                       // error here does not prove that the stream lacks the request.
                       done(added->ok() && !r.ok() ? std::move(r) : std::move(*added));
                   });
}

void RoomAsks::read(std::function<void(AsksRead)> done, std::size_t count) {
    redis_.command({"XRANGE", key_, "-", "+", "COUNT", std::to_string(count)},
                   [done = std::move(done)](RedisResult r) {
                       AsksRead read;
                       if (!r.ok()) {
                           read.error = r.why();
                       } else if (!r.reply.is_array()) {
                           read.error = "the requests read as " + describe(r.reply);
                       }
                       // The first bad entry sets the error, which ends the loop through
                       // read.ok(). The asks before it stay in the list, so a caller has to look
                       // at ok() before using them. A missing stream reads as an empty array: no
                       // asks and no error.
                       for (std::size_t i = 0; read.ok() && i < r.reply.elements.size(); ++i) {
                           const auto ask = ask_of(r.reply.elements[i]);
                           if (!ask) {
                               read.error =
                                   "an entry that is no request: " + describe(r.reply.elements[i]);
                           } else {
                               read.asks.push_back(*ask);
                           }
                       }
                       done(std::move(read));
                   });
}

// Deleting an ID that is already gone is no error for XDEL, it answers 0.
void RoomAsks::remove(const std::string& id, std::function<void(RedisResult)> done) {
    redis_.command({"XDEL", key_, id}, std::move(done));
}

// PUBLISH reaches the subscribers of that moment and stores nothing, so success does not mean the
// asking instance heard the answer.
void RoomAsks::answer(const std::string& instance, const RoomAnswer& a,
                      std::function<void(RedisResult)> done) {
    redis_.command({"PUBLISH", channel(instance, prefix_), answer_text(a)}, std::move(done));
}

} // namespace tessarin::server::store
