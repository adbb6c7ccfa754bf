#pragma once

// The rooms of an instance that shares them with other instances through Redis (README.md):
// create, join and resume through the room directory; one RoomHost for each room with a
// player here, its lease ticked every kLeaseTick, its log followed, its requests carried out
// here or forwarded to the holder (which is woken on the instances' asks channel); the seats'
// keys held while their players are here. When Redis cannot be reached the games pause: every
// seated connection is closed to come back later, create and join are refused as busy, and
// the instance connects again after a pause that grows from half a second to five.

#include "rules/random_source.h"
#include "server/rooms/rooms.h"
#include "server/rooms/tokens.h"
#include "server/store/redis_url.h"

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tessarin::server::store {

struct SharedRoomsOptions {
    std::string prefix = "tessarin:";
    std::chrono::milliseconds first_retry{500};
    std::chrono::milliseconds last_retry{5000};
    // How long a room's keys last (its entry, tokens and resume tokens); the holder pushes them
    // on while the room lives, every third of that.
    std::chrono::milliseconds keep{std::chrono::minutes(15)};
};

// Lines for the server's log.
struct SharedRoomsReport {
    std::function<void(const std::string&)> info;
    std::function<void(const std::string&)> warning;
};

class SharedRooms final : public Rooms {
public:
    // The sources and the context must outlive the rooms.
    SharedRooms(boost::asio::io_context& io, RedisUrl url, rules::RandomSource& deals,
                ByteSource& bytes, SharedRoomsReport report, SharedRoomsOptions options = {});
    ~SharedRooms() override;
    SharedRooms(const SharedRooms&) = delete;
    SharedRooms& operator=(const SharedRooms&) = delete;

    // Connects to Redis, and again whenever the connection is lost.
    void start();
    // Connected and answering.
    bool ready() const;
    const std::string& instance() const;

    void set_sink(RoomsSink& sink) override;
    void create(Seated done) override;
    void join_token(const std::string& token, Seated done) override;
    void join_code(const std::string& code, const std::string& address, Seated done) override;
    void resume(const std::string& token, Seated done) override;
    bool act(SeatRef seat, const online::Message& message) override;
    void lost(SeatRef seat) override;
    void tick() override;
    // Hands the rooms on: the leases and seats here are given up, for the players to resume
    // at another instance.
    void shut_down() override;
    std::size_t rooms() const override;
    bool holds(RoomId room) const override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// A room's id as its keys name it (16 hex digits), and back (nullopt: not such an id).
std::string room_name(RoomId id);
std::optional<RoomId> room_id_of(std::string_view name);

} // namespace tessarin::server::store
