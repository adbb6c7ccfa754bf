// A player in a process of its own, for the tests that kill it mid-game:
//   tessarin_online_script_client PORT ROOM_TOKEN
// joins the room, prints "resume=<token>" once it has the game, then keeps the line alive.

#include "tests/online/support/scripted_player.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace tessarin::online;
    if (argc != 3) {
        std::cerr << "usage: tessarin_online_script_client PORT ROOM_TOKEN\n";
        return 2;
    }
    testing::ScriptedPlayer player(static_cast<std::uint16_t>(std::stoi(argv[1])));
    player.connection->send(Hello{});
    player.connection->send(Join{argv[2], {}});
    if (!testing::wait_until({&player}, [&] { return player.game.has_state(); })) {
        std::cerr << "no game: " << player.connection->error() << "\n";
        return 1;
    }
    std::cout << "resume=" << player.game.seat().resume_token << std::endl;
    testing::wait_until(
        {&player}, [] { return false; }, std::chrono::hours(1));
    return 0;
}
