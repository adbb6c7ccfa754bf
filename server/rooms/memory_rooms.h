#pragma once

// Every room in this server's memory (Lobby): each call answered at once.

#include "server/rooms/rooms.h"

namespace tessarin::server {

class MemoryRooms final : public Rooms {
public:
    // Both sources must outlive the rooms; `now` is any steady clock in milliseconds.
    MemoryRooms(rules::RandomSource& deals, ByteSource& bytes, std::function<Millis()> now);

    void set_sink(RoomsSink& sink) override { sink_ = &sink; }
    void create(Seated done) override;
    void join_token(const std::string& token, Seated done) override;
    void join_code(const std::string& code, const std::string& address, Seated done) override;
    void resume(const std::string& token, Seated done) override;
    bool act(SeatRef seat, const online::Message& message) override;
    void lost(SeatRef seat) override;
    void tick() override;
    void shut_down() override;
    std::size_t rooms() const override { return lobby_.rooms(); }
    bool holds(RoomId room) const override { return lobby_.holds(room); }

private:
    void send(RoomId room, const Outbox& out);

    Lobby lobby_;
    std::function<Millis()> now_;
    RoomsSink* sink_ = nullptr;
};

} // namespace tessarin::server
