// tessarin-server's limits against abuse, on 127.0.0.1 with scripted players and plain
// sockets: connections past the cap (the server under a low open-file limit), rooms and HTTP
// requests past their limits, names that impersonate or vanish, and the per-message read
// limit, each while an honest room plays on where it matters.

#include "tests/online/support/loopback_socket.h"
#include "tests/online/support/scripted_player.h"
#include "tests/online/support/server_process.h"
#include "tests/online/support/two_players.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessarin::online::testing {
namespace {

// Pumps every player (and the fillers) until `done`, for at most 10 s.
bool pump_until(std::vector<std::unique_ptr<ScriptedPlayer>>& fillers,
                std::initializer_list<ScriptedPlayer*> players, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        for (auto& f : fillers) {
            f->pump();
        }
        for (ScriptedPlayer* p : players) {
            p->pump();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Under a soft limit of 24 open files and a hard one of 48, the server raises its limit to
// 48 and takes 24 connections: the 25th is closed at once (no answer to its hello, one log
// line), while the two seated players play on; once a player leaves, a new one gets in.
TEST(OnlineServerUnderAttack, ConnectionsPastTheCapAreRefusedWhileSeatedPlayersPlayOn) {
    ServerProcess server(
        {"--max-per-address", "0", "--max-rooms-per-address", "0", "--rooms-per-minute", "0"},
        {"/usr/bin/prlimit", "--nofile=24:48", "--"});
    ASSERT_NE(server.log().find("open files: at most 48 (hard limit 48); connections: at most 24"),
              std::string::npos)
        << server.log();
    TwoPlayers table;
    ScriptedPlayer a(server.port());
    ScriptedPlayer b(server.port());
    table.seat(a, b);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // 22 more, each in a room of its own (so that no seat timer closes them).
    std::vector<std::unique_ptr<ScriptedPlayer>> fillers;
    for (int i = 0; i < 22; ++i) {
        fillers.push_back(std::make_unique<ScriptedPlayer>(server.port()));
        ScriptedPlayer& f = *fillers.back();
        f.connection->send(Hello{});
        f.connection->send(Create{});
        ASSERT_TRUE(pump_until(fillers, {&a, &b}, [&] { return f.game.seated(); }))
            << "connection " << i + 3 << " of 24 was not seated: " << f.connection->error();
    }

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ScriptedPlayer late(server.port());
        late.connection->send(Hello{});
        ASSERT_TRUE(pump_until(fillers, {&a, &b, &late}, [&] {
            return late.connection->link() == Link::closed;
        })) << "the 25th connection was held";
        EXPECT_TRUE(late.received.empty()) << "the 25th connection was answered";
        table.play_one(a, b);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    const std::string log = server.log();
    const std::string refused = "connections open, the cap (max-connections)";
    ASSERT_NE(log.find(refused), std::string::npos) << log;
    EXPECT_EQ(log.find(refused), log.rfind(refused))
        << "more than one line for the refusals of a minute:\n"
        << log;

    // A player leaves: its connection's place is free again once the server has closed it.
    fillers.back()->connection->send(Leave{});
    ASSERT_TRUE(pump_until(fillers, {&a, &b},
                           [&] { return fillers.back()->connection->link() == Link::closed; }));
    fillers.pop_back();
    std::unique_ptr<ScriptedPlayer> next;
    ASSERT_TRUE(pump_until(fillers, {&a, &b}, [&] {
        if (next && next->game.seated()) {
            return true;
        }
        if (!next || next->connection->link() == Link::closed) {
            // Refused while the server had not yet seen the leaver's line end: ask again.
            next = std::make_unique<ScriptedPlayer>(server.port());
            next->connection->send(Hello{});
            next->connection->send(Create{});
        }
        next->pump();
        return false;
    })) << "no place came free after a player left";
    table.play_one(a, b);
}

// A cap set above the limit of open files (a mistake of the settings, warned of at start):
// once the files run out, accepts fail; the server logs it and waits before the next, the
// connections waiting meanwhile are taken once players leave.
TEST(OnlineServerUnderAttack, AcceptsThatFailForWantOfFilesAreLoggedAndTakenUpAgain) {
    if (std::getenv("UBSAN_OPTIONS") != nullptr) {
        // The sanitizers check an object's type by reading its memory through a pipe, which
        // a server without a file to spare cannot make: each check would report a false
        // "invalid vptr" and end the server. The build without them runs this test.
        GTEST_SKIP() << "not under the sanitizers: the server has no file for their checks";
    }
    ServerProcess server({"--max-connections", "1000", "--max-per-address", "0"},
                         {"/usr/bin/prlimit", "--nofile=16:16", "--"});
    EXPECT_NE(server.log().find("max-connections 1000 is not below the limit of open files (16)"),
              std::string::npos)
        << server.log();
    std::vector<std::unique_ptr<ScriptedPlayer>> players;
    for (int i = 0; i < 12; ++i) {
        players.push_back(std::make_unique<ScriptedPlayer>(server.port()));
        players.back()->connection->send(Hello{});
    }
    const auto answered = [&](const ScriptedPlayer& p) { return !p.received.empty(); };
    const std::string failed = "cannot accept a connection (";
    ASSERT_TRUE(
        pump_until(players, {}, [&] { return server.log().find(failed) != std::string::npos; }))
        << "no accept failed with 12 connections and 16 files:\n"
        << server.log();
    // Each player let in leaves once answered; those waiting to be accepted get in as files
    // come free, every one of them.
    const std::size_t all = players.size();
    std::size_t answered_in_all = 0;
    ASSERT_TRUE(pump_until(players, {}, [&] {
        answered_in_all += static_cast<std::size_t>(
            std::erase_if(players, [&](const auto& p) { return answered(*p); }));
        return players.empty() || std::any_of(players.begin(), players.end(), [](const auto& p) {
                   return p->connection->link() == Link::closed;
               });
    }));
    EXPECT_EQ(answered_in_all, all) << "connections were dropped, not taken up:\n" << server.log();
}

// The rooms one address may hold, the rooms of the whole server and the rate of creating
// them: past each, a create is answered busy and the connection closes; one line in the log.
TEST(OnlineServerUnderAttack, RoomsPastTheirLimitsAreRefusedAsBusy) {
    const struct {
        const char* what;
        std::vector<std::string> settings;
        int allowed;
        bool leave; // each room is left (closed) right after it was made
    } cases[] = {
        {"per address",
         {"--max-rooms-per-address", "2", "--rooms-per-minute", "0", "--max-rooms", "0"},
         2,
         false},
        {"in all",
         {"--max-rooms", "3", "--max-rooms-per-address", "0", "--rooms-per-minute", "0"},
         3,
         false},
        // One room every 30 s after the first two: far more time than the case takes.
        {"the rate", {"--rooms-per-minute", "2", "--max-rooms-per-address", "0"}, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServerProcess server(c.settings);
        std::vector<std::unique_ptr<ScriptedPlayer>> hosts;
        const auto create = [&] {
            hosts.push_back(std::make_unique<ScriptedPlayer>(server.port()));
            ScriptedPlayer& p = *hosts.back();
            p.connection->send(Hello{});
            p.connection->send(Create{});
            EXPECT_TRUE(wait_until(
                {&p}, [&] { return p.game.seated() || p.connection->link() == Link::closed; }));
            if (p.game.seated() && c.leave) {
                p.connection->send(Leave{});
                EXPECT_TRUE(wait_until({&p}, [&] { return p.connection->link() == Link::closed; }));
            }
            return p.game.seated();
        };
        for (int i = 0; i < c.allowed; ++i) {
            ASSERT_TRUE(create()) << "room " << i + 1 << " was refused";
        }
        ASSERT_FALSE(create()) << "one room too many was made";
        ASSERT_TRUE(hosts.back()->game.error());
        EXPECT_EQ(hosts.back()->game.error()->why, ErrorCode::busy);
        EXPECT_NE(server.log().find("refused a room to 127.0.0.1:"), std::string::npos)
            << server.log();
        if (!c.leave) {
            // A room closed frees its place at once.
            hosts.front()->connection->send(Leave{});
            ASSERT_TRUE(wait_until({hosts.front().get()}, [&] {
                return hosts.front()->connection->link() == Link::closed;
            }));
            EXPECT_TRUE(create()) << "the place of a closed room stayed taken";
        }
    }
}

std::string get(std::uint16_t port, const std::string& forwarded_for = "") {
    return http_exchange(
        port,
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
            (forwarded_for.empty() ? std::string() : "X-Forwarded-For: " + forwarded_for + "\r\n") +
            "Connection: close\r\n\r\n");
}
bool refused(const std::string& answer) {
    return answer.rfind("HTTP/1.1 429 ", 0) == 0;
}

// HTTP requests past the rate are answered 429. The address counted is the client's real one
// only when the request comes from a trusted proxy; from anyone else X-Forwarded-For is no
// way around the limit.
TEST(OnlineServerUnderAttack, RequestsPastTheRateAreRefusedPerRealAddress) {
    {
        ServerProcess direct({"--requests-per-minute", "2"}); // then one every 30 s
        for (int i = 0; i < 2; ++i) {
            const std::string answer = get(direct.port(), "198.51.100." + std::to_string(i + 1));
            EXPECT_NE(answer.find(" 404 "), std::string::npos) << i << ": " << answer;
        }
        const std::string answer = get(direct.port(), "198.51.100.9");
        EXPECT_TRUE(refused(answer)) << answer;
        EXPECT_NE(answer.find("Retry-After: 60"), std::string::npos) << answer;
        // A WebSocket handshake is a request too.
        ScriptedPlayer p(direct.port());
        p.connection->send(Hello{});
        EXPECT_TRUE(wait_until({&p}, [&] { return p.connection->link() == Link::closed; }));
        EXPECT_TRUE(p.received.empty());
        EXPECT_NE(direct.log().find("above requests-per-minute for 127.0.0.1"), std::string::npos)
            << direct.log();
    }
    ServerProcess proxied({"--requests-per-minute", "2", "--trusted-proxy", "127.0.0.1"});
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(refused(get(proxied.port(), "198.51.100.1"))) << i;
    }
    EXPECT_TRUE(refused(get(proxied.port(), "198.51.100.1")));
    EXPECT_TRUE(refused(get(proxied.port(), "203.0.113.7, 198.51.100.1")))
        << "the address the proxy saw is the one counted";
    EXPECT_FALSE(refused(get(proxied.port(), "198.51.100.2"))) << "another client was refused";
    EXPECT_FALSE(refused(get(proxied.port()))) << "the proxy's own requests were refused";
}

// A name that reorders the text, shows nothing or reads as the other seat's default never
// reaches the other player: the sender is answered with the names as they are. A name is
// chosen once: a rename in the middle of the game is refused the same way.
TEST(OnlineServerUnderAttack, NamesThatImpersonateOrVanishAreRefusedAndNoneChangesMidGame) {
    ServerProcess server;
    TwoPlayers table;
    ScriptedPlayer a(server.port());
    ScriptedPlayer b(server.port());
    table.seat(a, b);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const auto names_sent = [](const ScriptedPlayer& p) {
        return std::count_if(p.received.begin(), p.received.end(),
                             [](const Message& m) { return std::holds_alternative<Names>(m); });
    };
    const Names defaults{"Spieler 1", "Spieler 2"};
    const long b_names = names_sent(b);
    for (const std::string bad : {"\u202Eevil", "Bo\u2066", "\u200F", "\u200B\u200D", "\u3000 ",
                                  "Spieler 2", "spieler\u00A02"}) {
        SCOPED_TRACE(bad);
        const long before = names_sent(a);
        a.connection->send(SetName{bad});
        ASSERT_TRUE(wait_until({&a, &b}, [&] { return names_sent(a) == before + 1; }));
        EXPECT_EQ(a.game.names(), defaults);
    }
    a.connection->send(SetName{"مريم"});
    b.connection->send(SetName{"王小明 🙂"});
    const Names chosen{"مريم", "王小明 🙂"};
    ASSERT_TRUE(
        wait_until({&a, &b}, [&] { return a.game.names() == chosen && b.game.names() == chosen; }));
    EXPECT_EQ(names_sent(b), b_names + 2) << "a refused name reached the other player";

    a.connection->send(SetName{"Anna"});
    table.play_one(a, b); // what the server sent before its answer to the move has arrived
    EXPECT_EQ(a.game.names(), chosen);
    EXPECT_EQ(b.game.names(), chosen);
    EXPECT_EQ(names_sent(b), b_names + 2) << "the rename reached the other player";
}

// A plain socket that speaks WebSocket frames by hand.
class RawSocket {
public:
    explicit RawSocket(std::uint16_t port)
        : fd_(connect_loopback(port, 30)), connected_(fd_ >= 0) {}
    ~RawSocket() { close(fd_); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool handshake() {
        const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                    "Connection: Upgrade\r\n"
                                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                    "Sec-WebSocket-Version: 13\r\n\r\n";
        if (!connected_ || !send(request)) {
            return false;
        }
        std::string answer;
        while (answer.find("\r\n\r\n") == std::string::npos) {
            char c = 0;
            if (read(fd_, &c, 1) != 1) {
                return false;
            }
            answer += c;
        }
        return answer.rfind("HTTP/1.1 101 ", 0) == 0;
    }
    // A masked text frame's header announcing `length` bytes, 126 or more (`last`: it ends
    // its message).
    bool frame_header(std::uint64_t length, bool first, bool last) {
        std::string h;
        h += static_cast<char>((last ? 0x80 : 0x00) | (first ? 0x01 : 0x00));
        const bool wide = length > 0xFFFF; // the shortest form, as the protocol asks
        h += static_cast<char>(0x80 | (wide ? 127 : 126));
        for (int shift = wide ? 56 : 8; shift >= 0; shift -= 8) {
            h += static_cast<char>((length >> shift) & 0xFF);
        }
        h += std::string(4, '\0'); // a zero mask: the payload goes as it is
        return send(h);
    }
    bool send(const std::string& bytes) {
        return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // The code of the close frame the server sends (reading past other frames); 0 when the
    // connection ends without one.
    int close_code() {
        for (;;) {
            unsigned char head[2];
            if (!read_all(head, 2)) {
                return 0;
            }
            std::uint64_t length = head[1] & 0x7F;
            if (length >= 126) {
                unsigned char extended[8];
                const std::size_t n = length == 126 ? 2 : 8;
                if (!read_all(extended, n)) {
                    return 0;
                }
                length = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    length = (length << 8) | extended[i];
                }
            }
            std::string payload(length, '\0');
            if (length > 0 && !read_all(payload.data(), length)) {
                return 0;
            }
            if ((head[0] & 0x0F) == 0x8) {
                return length < 2 ? 1005
                                  : (static_cast<unsigned char>(payload[0]) << 8) |
                                        static_cast<unsigned char>(payload[1]);
            }
        }
    }

private:
    bool read_all(void* into, std::size_t n) {
        auto* at = static_cast<char*>(into);
        while (n > 0) {
            const ssize_t got = read(fd_, at, n);
            if (got <= 0) {
                return false;
            }
            at += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

    int fd_;
    bool connected_ = false;
};

// The server takes in no more than the limit for one message: a frame announcing 10 MiB, or
// a message whose fragments add up past the limit, is closed with 1009 as soon as its header
// says so, without a byte more of it read (a server that waited for the rest would never
// answer: these sockets send nothing after the header).
TEST(OnlineServerUnderAttack, AMessageLongerThanTheLimitIsClosedAtItsHeaderNotReadToItsEnd) {
    ServerProcess server;
    {
        RawSocket raw(server.port());
        ASSERT_TRUE(raw.handshake());
        ASSERT_TRUE(raw.frame_header(10 * 1024 * 1024, true, true));
        EXPECT_EQ(raw.close_code(), 1009) << "the 10 MiB frame was not refused at its header";
    }
    {
        RawSocket raw(server.port());
        ASSERT_TRUE(raw.handshake());
        ASSERT_TRUE(raw.frame_header(1000, true, false));
        ASSERT_TRUE(raw.send("hello v=1" + std::string(991, ' ')));
        ASSERT_TRUE(raw.frame_header(1000, false, false)); // 2000 bytes in all
        EXPECT_EQ(raw.close_code(), 1009) << "the fragments were taken in past the limit";
    }
    // An honest room beside them plays on.
    TwoPlayers table;
    ScriptedPlayer a(server.port());
    ScriptedPlayer b(server.port());
    table.seat(a, b);
    table.play_one(a, b);
}

} // namespace
} // namespace tessarin::online::testing
