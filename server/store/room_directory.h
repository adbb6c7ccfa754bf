#pragma once

// Where any instance finds a room (README.md): its entry (room token, short code, the seats'
// resume tokens) under the room's id, and a key for each token and the code naming the room,
// all expiring unless pushed on; and the short-code tries per address, counted for all
// instances (kCodeTries in kCodeWindow, as server/rooms/lobby.h). Every callback is called
// exactly once (as RedisClient's); a RoomDirectory may be destroyed with calls pending.

#include "server/store/redis_client.h"

#include <array>
#include <chrono>
#include <functional>
#include <string>

namespace tessarin::server::store {

struct RoomEntry {
    std::string room; // the room's id
    std::string token;
    std::string code; // empty once the room is full
    std::array<std::string, 2> resume;
    bool operator==(const RoomEntry&) const = default;
};

struct RoomDirectoryOptions {
    std::string prefix = "tessarin:";
    // How long a room's keys last after they were written or last pushed on.
    std::chrono::milliseconds keep{15 * 60 * 1000};
    int code_tries = 10;
    std::chrono::milliseconds code_window{60'000};
};

enum class Entered {
    entered,
    code_taken, // another room has the code: nothing written (draw another)
    failed,     // Redis could not be asked: unknown
};

struct Found {
    std::string room;       // empty: no such room (also a throttled code)
    int player = 0;         // the seat of a resume token
    bool throttled = false; // a code tried too often from the address
    std::string error;      // Redis could not be asked (nothing known then)
    bool ok() const { return error.empty(); }
};

struct EntryRead {
    bool found = false;
    RoomEntry entry;
    std::string error;
    bool ok() const { return error.empty(); }
};

class RoomDirectory {
public:
    explicit RoomDirectory(RedisClient& redis, RoomDirectoryOptions options = {});

    // Writes a new room's entry and keys; the code only when no other room has it.
    void enter(const RoomEntry& entry, std::function<void(Entered, std::string error)> done);
    void entry(const std::string& room, std::function<void(EntryRead)> done);

    void by_token(const std::string& token, std::function<void(Found)> done);
    // Counts a try of `address` first: throttled beyond the tries of the window.
    void by_code(const std::string& code, const std::string& address,
                 std::function<void(Found)> done);
    void by_resume(const std::string& token, std::function<void(Found)> done);

    // The room is full: its code is forgotten (when it is still this room's) and its entry
    // has none.
    void drop_code(const RoomEntry& entry, std::function<void(RedisResult)> done);
    // The room's keys expire `after` from now (keep: while it lives; a short time once closed).
    void expire(const RoomEntry& entry, std::chrono::milliseconds after,
                std::function<void(RedisResult)> done);

private:
    std::string entry_key(const std::string& room) const;
    std::string token_key(const std::string& token) const;
    std::string code_key(const std::string& code) const;
    std::string resume_key(const std::string& token) const;

    RedisClient& redis_;
    RoomDirectoryOptions options_;
};

} // namespace tessarin::server::store
