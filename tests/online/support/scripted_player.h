#pragma once

// A scripted player over the client library: a connection and the player's game, fed by
// pump(); wait_until() pumps a group of players until a condition holds or time runs out.

#include "online/client/connection.h"
#include "online/client/online_game.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

namespace tessarin::online::testing {

struct ScriptedPlayer {
    explicit ScriptedPlayer(std::uint16_t port)
        : connection(std::make_unique<Connection>("127.0.0.1", port)) {}

    // Polls once and hands every message to the game (answering pings and drift).
    void pump() {
        connection->poll();
        for (const Message& m : connection->take_received()) {
            received.push_back(m);
            if (const auto answer = game.receive(m)) {
                connection->send(*answer);
            }
        }
    }
    bool play(Move move) {
        const auto request = game.play(move);
        if (request) {
            connection->send(*request);
        }
        return request.has_value();
    }

    std::unique_ptr<Connection> connection;
    OnlineGame game;
    std::vector<Message> received;
};

inline bool wait_until(std::initializer_list<ScriptedPlayer*> players,
                       const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        for (ScriptedPlayer* p : players) {
            p->pump();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace tessarin::online::testing
