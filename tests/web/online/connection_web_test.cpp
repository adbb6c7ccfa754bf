// The browser's connection (the page's WebSocket through emscripten) against a real
// tessarin-server on 127.0.0.1, under node with Debian's ws module as its WebSocket. The
// server runs natively beside node (with_server.sh), which passes its address and one where
// nothing listens:
//   node tessarin_web_connection_tests.js --server=127.0.0.1:PORT --refused=127.0.0.1:PORT
// The tests give the browser's event loop its turn while they wait (emscripten_sleep).

#include "online/client/connection.h"

#include <chrono>
#include <cstdlib>
#include <emscripten.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessarin::online {
namespace {

struct Address {
    std::string host;
    std::uint16_t port = 0;
};
Address server_address;
Address refused_address;

std::optional<Address> address_of(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const long port = std::strtol(text.c_str() + colon + 1, nullptr, 10);
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return Address{text.substr(0, colon), static_cast<std::uint16_t>(port)};
}

// Polls the connections and lets the event loop run until `done` holds or 10 s have passed.
bool wait_for(const std::vector<Connection*>& lines, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        for (Connection* line : lines) {
            line->poll();
        }
        emscripten_sleep(5);
    }
    return true;
}

// Collects what a connection receives; `first<T>()` is the first message of that kind so far.
struct Inbox {
    Connection& line;
    std::vector<Message> messages;

    void take() {
        for (Message& m : line.take_received()) {
            messages.push_back(std::move(m));
        }
    }
    template <typename T>
    const T* first() {
        take();
        for (const Message& m : messages) {
            if (const T* found = std::get_if<T>(&m)) {
                return found;
            }
        }
        return nullptr;
    }
};

std::unique_ptr<Connection> connect(const Address& at) {
    return std::make_unique<Connection>(at.host, at.port);
}

// clang-format off
// A WebSocket server in this node process that takes every line and never says a word: it
// counts the protocol's pings it gets. The port is known once it listens.
EM_JS(void, start_silent_server, (), {
    const state = { port: 0, pings: 0 };
    const server = new globalThis.WebSocket.Server({ host: '127.0.0.1', port: 0 }, () => {
        state.port = server.address().port;
    });
    server.on('connection', (socket) => {
        socket.on('message', (data) => {
            if (String(data).startsWith('ping ')) {
                state.pings++;
            }
        });
    });
    state.server = server;
    globalThis.silentServer = state;
});
EM_JS(int, silent_server_port, (), { return globalThis.silentServer.port; });
EM_JS(int, silent_server_pings, (), { return globalThis.silentServer.pings; });
EM_JS(void, stop_silent_server, (), {
    for (const socket of globalThis.silentServer.server.clients) {
        socket.terminate();
    }
    globalThis.silentServer.server.close();
});
// clang-format on

TEST(WebConnection, OpensAndCarriesMessagesBothWaysThenTheServerEndsTheRoom) {
    // Sent while still connecting: they go out once the line is open, in order.
    auto a = connect(server_address);
    EXPECT_EQ(a->link(), Link::connecting);
    a->send(Hello{});
    a->send(Create{});
    Inbox inbox_a{*a, {}};
    ASSERT_TRUE(wait_for({a.get()}, [&] { return inbox_a.first<Seat>() != nullptr; }))
        << "no seat for the room's creator; link " << static_cast<int>(a->link()) << ", error '"
        << a->error() << "'";
    EXPECT_EQ(a->link(), Link::open);
    const Seat seat_a = *inbox_a.first<Seat>();
    EXPECT_EQ(seat_a.player, 1);
    ASSERT_EQ(seat_a.code.size(), 6u);

    // The friend joins by the code; the server tells both, and relays the friend's name.
    auto b = connect(server_address);
    b->send(Hello{});
    b->send(Join{{}, seat_a.code});
    Inbox inbox_b{*b, {}};
    ASSERT_TRUE(wait_for(
        {a.get(), b.get()},
        [&] { return inbox_b.first<Seat>() != nullptr && inbox_b.first<FullState>() != nullptr; }))
        << "the friend got no seat and game; error '" << b->error() << "'";
    EXPECT_EQ(inbox_b.first<Seat>()->player, 2);
    EXPECT_EQ(inbox_b.first<FullState>()->board.size(), 64u);
    b->send(SetName{"Bö 李"});
    const auto named = [&] {
        inbox_a.take();
        for (const Message& m : inbox_a.messages) {
            const Names* names = std::get_if<Names>(&m);
            if (names != nullptr && names->second == "Bö 李") {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(wait_for({a.get(), b.get()}, named)) << "the friend's name did not reach player 1";
    a->send(Ping{42});
    ASSERT_TRUE(wait_for({a.get()}, [&] { return inbox_a.first<Pong>() != nullptr; }));
    EXPECT_EQ(inbox_a.first<Pong>()->stamp, 42);

    // The friend leaves: the room closes and the server closes player 1's line normally.
    b->send(Leave{});
    ASSERT_TRUE(wait_for({a.get(), b.get()}, [&] { return a->link() == Link::closed; }))
        << "the server did not close player 1's line";
    EXPECT_EQ(a->close_code(), 1000);
    EXPECT_EQ(a->error(), "");
    const RoomStatus* status = nullptr;
    inbox_a.take();
    for (const Message& m : inbox_a.messages) {
        if (const auto* s = std::get_if<RoomStatus>(&m)) {
            status = s;
        }
    }
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->phase, RoomPhase::closed);
    EXPECT_EQ(status->why, CloseReason::left);
    // Nothing goes out on a closed line, and nothing fails for trying.
    a->send(Ping{1});
    EXPECT_EQ(a->link(), Link::closed);
}

TEST(WebConnection, FramesTheServerRefusesEndTheLineWithItsCloseCode) {
    struct Case {
        const char* what;
        std::string frame;
        bool binary;
        int code;
    };
    const Case cases[] = {
        {"a malformed message", "hello v=x", false, 1007},
        {"a binary frame", std::string("\x01\x00\x02", 3), true, 1003},
        {"a text over 1 KiB", "name n=" + std::string(2000, 'a'), false, 1009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto line = connect(server_address);
        line->send(Hello{});
        ASSERT_TRUE(wait_for({line.get()}, [&] { return line->link() == Link::open; }));
        line->send_raw(c.frame, c.binary);
        ASSERT_TRUE(wait_for({line.get()}, [&] { return line->link() == Link::closed; }))
            << "the server kept the line";
        EXPECT_EQ(line->close_code(), c.code);
        EXPECT_EQ(line->error(), "") << "a close the server sent is no failure";
    }
}

TEST(WebConnection, OwnCloseAskedWhileConnectingEndsCleanlyOnceOpen) {
    // Asked for while connecting: the line opens, then closes with the normal code.
    auto line = connect(server_address);
    line->send(Hello{});
    line->close();
    ASSERT_TRUE(wait_for({line.get()}, [&] { return line->link() == Link::closed; }));
    EXPECT_EQ(line->close_code(), 1000);
    EXPECT_EQ(line->error(), "");
}

TEST(WebConnection, NoServerListeningEndsTheLineWithAReason) {
    auto line = connect(refused_address);
    line->send(Hello{});
    ASSERT_TRUE(wait_for({line.get()}, [&] { return line->link() == Link::closed; }));
    EXPECT_NE(line->error(), "");
    EXPECT_EQ(line->close_code(), 0);
    EXPECT_TRUE(line->take_received().empty());
}

TEST(WebConnection, AQuietLineIsPingedAndIsLostWhenNothingAnswers) {
    // A server that answers: the ping comes back before the timeout and the line stays open.
    auto answered = std::make_unique<Connection>(server_address.host, server_address.port,
                                                 Security::plain, std::chrono::seconds(4));
    answered->send(Hello{});
    Inbox inbox{*answered, {}};
    ASSERT_TRUE(wait_for({answered.get()}, [&] {
        return inbox.first<Pong>() != nullptr || answered->link() == Link::closed;
    })) << "a quiet line got no ping answered";
    EXPECT_EQ(answered->link(), Link::open)
        << "the line ended before the server's answer came: '" << answered->error() << "'";

    // A server that takes the line and falls silent: the line is pinged, then lost.
    start_silent_server();
    ASSERT_TRUE(wait_for({}, [] { return silent_server_port() != 0; }));
    auto quiet =
        std::make_unique<Connection>("127.0.0.1", static_cast<std::uint16_t>(silent_server_port()),
                                     Security::plain, std::chrono::milliseconds(800));
    quiet->send(Hello{});
    const bool ended = wait_for({quiet.get()}, [&] { return quiet->link() == Link::closed; });
    stop_silent_server();
    ASSERT_TRUE(ended) << "a line that nothing answers stayed open";
    EXPECT_EQ(quiet->error(), "the connection was lost");
    EXPECT_EQ(quiet->close_code(), 0);
    EXPECT_GE(silent_server_pings(), 1) << "the line ended without asking first";
}

TEST(WebConnection, DroppedLineIsClosedAtOnceAndTheServerSeesThePlayerGo) {
    auto a = connect(server_address);
    a->send(Hello{});
    a->send(Create{});
    Inbox inbox_a{*a, {}};
    ASSERT_TRUE(wait_for({a.get()}, [&] { return inbox_a.first<Seat>() != nullptr; }));
    auto b = connect(server_address);
    b->send(Hello{});
    b->send(Join{{}, inbox_a.first<Seat>()->code});
    Inbox inbox_b{*b, {}};
    ASSERT_TRUE(wait_for({a.get(), b.get()}, [&] { return inbox_b.first<Seat>() != nullptr; }));
    b->drop();
    EXPECT_EQ(b->link(), Link::closed);
    // Player 1 hears that the friend's line is gone (the seat is kept for a resume).
    const auto away = [&] {
        inbox_a.take();
        for (const Message& m : inbox_a.messages) {
            const auto* s = std::get_if<RoomStatus>(&m);
            if (s != nullptr && s->phase == RoomPhase::away && s->away == 2) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(wait_for({a.get()}, away)) << "player 1 was not told the friend is away";
}

} // namespace
} // namespace tessarin::online

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    using tessarin::online::address_of;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--server=", 0) == 0) {
            if (const auto a = address_of(arg.substr(9))) {
                tessarin::online::server_address = *a;
            }
        } else if (arg.rfind("--refused=", 0) == 0) {
            if (const auto a = address_of(arg.substr(10))) {
                tessarin::online::refused_address = *a;
            }
        }
    }
    if (tessarin::online::server_address.port == 0 || tessarin::online::refused_address.port == 0) {
        std::fprintf(stderr, "give --server=HOST:PORT (a tessarin-server) and --refused=HOST:PORT "
                             "(nothing listening); with_server.sh does\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
