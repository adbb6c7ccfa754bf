#pragma once

// Requests to a room's authority from the other instances (README.md): the instance holding a
// player's connection but not the room's lease adds the player's request to the room's asks
// (a stream); the holder reads them, handles each (Room::trial, the log, Room::apply), answers
// the asking instance on its channel and deletes the request. A request left behind by a
// holder that died is handled by the next one; handling one twice does no harm (README.md).
// Every callback is called exactly once (as RedisClient's).

#include "online/protocol/messages.h"
#include "server/rooms/room_authority.h"
#include "server/store/redis_client.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::server::store {

struct RoomAsk {
    std::string id;           // the stream entry's ID, given by Redis (empty before)
    std::string from;         // the asking instance's id
    std::int64_t request = 0; // the asking instance's number for it, named in the answer
    int player = 0;           // 1 or 2
    bool lost = false;        // the player's connection is gone (no message then)
    std::int64_t line = 0;    // lost: the seat's line that ended (Room::line)
    online::Message message;  // the player's message (name, move, leave, join, resume)
    bool operator==(const RoomAsk&) const = default;
};

// The holder's answer to a request: done with the room's events up to `events` (the asking
// instance sends its player what applying them sent, read from the log), and the messages
// for the player alone that made no event (a refused move's reason and the full state).
struct RoomAnswer {
    std::string room;
    std::int64_t request = 0;
    std::int64_t events = 0;
    std::vector<online::Message> messages;
    bool operator==(const RoomAnswer&) const = default;
};

// The request an ask is, as the holder carries it out at `at`: a move, name, leave, join or
// resume of the player's message, or the seat's connection lost; nothing for other messages
// (sync, hello, ping: answered where the player is).
std::optional<RoomRequest> request_of(const RoomAsk& ask, Millis at);
// The answer to a decided request, the room then at event `events`: done (its events are in
// the log up to there), or what it sent its player alone (a refused move's reason and the full
// state), or the error for a join or resume that took no seat (room_full, no_room).
RoomAnswer answer_of(const std::string& room, const Decision& decision, std::int64_t events);

// "room=<room> q=<request> e=<events>", then each message's text after "; ".
std::string answer_text(const RoomAnswer& answer);
std::optional<RoomAnswer> parse_answer(std::string_view text);

struct AsksRead {
    std::vector<RoomAsk> asks; // in the order they were added
    std::string error;         // Redis could not be asked, or an entry is no request
    bool ok() const { return error.empty(); }
};

class RoomAsks {
public:
    RoomAsks(RedisClient& redis, const std::string& room, std::string prefix = "tessarin:",
             std::chrono::milliseconds keep = std::chrono::minutes(15));

    const std::string& key() const { return key_; }
    // The channel on which an instance hears the answers to its requests.
    static std::string channel(const std::string& instance,
                               const std::string& prefix = "tessarin:");

    void add(const RoomAsk& ask, std::function<void(RedisResult)> done);
    // The requests not yet deleted, oldest first (at most `count`).
    void read(std::function<void(AsksRead)> done, std::size_t count = 100);
    void remove(const std::string& id, std::function<void(RedisResult)> done);
    // Publishes the answer on the asking instance's channel.
    void answer(const std::string& instance, const RoomAnswer& answer,
                std::function<void(RedisResult)> done);

private:
    RedisClient& redis_;
    std::string prefix_;
    std::chrono::milliseconds keep_;
    std::string key_;
};

} // namespace tessarin::server::store
