// tessarin-server with scripted players of the client library, all on 127.0.0.1.

#include "online/protocol/codec.h"
#include "online/protocol/game_text.h"
#include "server/rooms/pace.h"
#include "server/static_files.h"
#include "tests/online/support/scripted_player.h"
#include "tests/online/support/server_process.h"
#include "tests/online/support/two_players.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tessarin::online::testing {
namespace {

using namespace std::chrono_literals;

template <typename T>
const T* last_of(const ScriptedPlayer& p) {
    for (auto it = p.received.rbegin(); it != p.received.rend(); ++it) {
        if (const auto* m = std::get_if<T>(&*it)) {
            return m;
        }
    }
    return nullptr;
}

// Starts a server process for each test. The players are locals of the test body, so they are
// destroyed before the server is. The helpers seat two players in one room, a as player 1 and b as
// player 2, and play one move for whichever of them has the turn.
class OnlineServer : public ::testing::Test {
protected:
    void seat(ScriptedPlayer& a, ScriptedPlayer& b) { table_.seat(a, b); }
    void play_one(ScriptedPlayer& a, ScriptedPlayer& b) { table_.play_one(a, b); }

    ServerProcess server;
    TwoPlayers table_;
};

TEST_F(OnlineServer, TwoPlayersPlayASeriesAndAgreeMoveForMove) {
    ScriptedPlayer a(server.port());
    ScriptedPlayer b(server.port());
    seat(a, b);
    EXPECT_EQ(a.game.seat().player, 1);
    EXPECT_EQ(b.game.seat().player, 2);
    a.connection->send(SetName{"Anna"});
    b.connection->send(SetName{"Bo 王"});
    // The players in the list are the ones whose lines are served during the wait. Both are needed
    // here, as each must receive the names.
    ASSERT_TRUE(wait_until({&a, &b}, [&] {
        return a.game.names() == Names{"Anna", "Bo 王"} && b.game.names() == a.game.names();
    }));
    while (a.game.confirmed().spiel < 3) {
        play_one(a, b);
        // A fatal assertion inside play_one only leaves that helper. Without this check the loop
        // could go on for ever on a game that no longer moves.
        if (HasFatalFailure()) {
            return;
        }
    }
    // When spiel reaches 3 two games are over, so the two counts together cannot exceed 2.
    EXPECT_EQ(a.game.confirmed().gewonnen + a.game.confirmed().verloren <= 2, true);
    EXPECT_EQ(a.game.confirmed(), b.game.confirmed());
}

TEST_F(OnlineServer, AShortCodeJoinsOnceAndAWrongOneIsToldSo) {
    ScriptedPlayer a(server.port());
    a.connection->send(Hello{});
    a.connection->send(Create{});
    ASSERT_TRUE(wait_until({&a}, [&] { return a.game.seated(); }));
    ScriptedPlayer wrong(server.port());
    wrong.connection->send(Hello{});
    // Join takes a room token first and a short code second. The guess must not be the real code
    // by chance, so it switches to another when the room has 222222.
    wrong.connection->send(Join{{}, a.game.seat().code == "222222" ? "333333" : "222222"});
    ASSERT_TRUE(wait_until({&wrong}, [&] { return wrong.connection->link() == Link::closed; }));
    ASSERT_TRUE(wrong.game.error());
    EXPECT_EQ(wrong.game.error()->why, ErrorCode::no_room);
    ScriptedPlayer b(server.port());
    b.connection->send(Hello{});
    // The failed guess has cost the room nothing: its code still seats the second player.
    b.connection->send(Join{{}, a.game.seat().code});
    EXPECT_TRUE(wait_until({&a, &b}, [&] { return b.game.has_state(); }));
    EXPECT_EQ(b.game.seat().player, 2);
}

TEST_F(OnlineServer, ACutConnectionResumesWhereTheGameWas) {
    ScriptedPlayer a(server.port());
    // Held by pointer so that the whole client can be replaced later. The new one starts with an
    // empty game and can know only what the server sends it.
    auto b = std::make_unique<ScriptedPlayer>(server.port());
    seat(a, *b);
    for (int i = 0; i < 6; ++i) {
        play_one(a, *b);
    }
    // Copied out now, because the token goes away with the old client.
    const std::string resume = b->game.seat().resume_token;
    b->connection->drop();
    // Waiting for a to see the away phase makes sure the server has noticed the loss before the
    // seat is resumed.
    ASSERT_TRUE(wait_until({&a}, [&] { return a.game.room().phase == RoomPhase::away; }));
    EXPECT_EQ(a.game.room().away, 2);

    b = std::make_unique<ScriptedPlayer>(server.port());
    b->connection->send(Hello{});
    b->connection->send(Resume{resume});
    ASSERT_TRUE(wait_until({&a, b.get()}, [&] {
        return b->game.has_state() && a.game.room().phase == RoomPhase::playing;
    }));
    EXPECT_EQ(b->game.confirmed(), a.game.confirmed()) << "the resumed game differs";
    // Six moves were played before the cut, and resuming is not a move.
    EXPECT_EQ(b->game.number(), 6);
    for (int i = 0; i < 4; ++i) {
        play_one(a, *b);
    }
}

TEST_F(OnlineServer, ASeatResumedOnANewLineStopsTheOldOneWithItsOwnCode) {
    // The same player's page opened again while the old one is still connected: the new line
    // plays on, and the old one is told why it ends, so that it does not resume the seat back.
    ScriptedPlayer a(server.port());
    ScriptedPlayer b(server.port());
    seat(a, b);
    play_one(a, b);
    ScriptedPlayer again(server.port());
    again.connection->send(Hello{});
    again.connection->send(Resume{b.game.seat().resume_token});
    ASSERT_TRUE(wait_until({&a, &b, &again}, [&] {
        return again.game.has_state() && b.connection->link() == Link::closed;
    }));
    EXPECT_EQ(b.connection->close_code(), kCloseSeatTakenElsewhere);
    EXPECT_EQ(again.game.confirmed(), a.game.confirmed());
    play_one(a, again);
}

TEST_F(OnlineServer, AKilledPlayersProcessResumesInAnother) {
    ScriptedPlayer a(server.port());
    a.connection->send(Hello{});
    a.connection->send(Create{});
    ASSERT_TRUE(wait_until({&a}, [&] { return a.game.seated(); }));
    // The child joins by room token and takes the second seat. It has no part in the moves, so the
    // test plays player 1 only.
    ChildProcess child(
        {TESSARIN_SCRIPT_CLIENT, std::to_string(server.port()), a.game.seat().room_token});
    std::string line;
    // The line is read within the wait, so player a's connection is still served while the child
    // starts up.
    ASSERT_TRUE(wait_until({&a}, [&] {
        line = child.read_line(0);
        return !line.empty();
    }));
    // rfind with position 0 matches only at the start, so this is a test for the prefix. Its seven
    // characters are what substr(7) removes below.
    ASSERT_EQ(line.rfind("resume=", 0), 0U) << line;
    ASSERT_TRUE(wait_until({&a}, [&] { return a.game.room().phase == RoomPhase::playing; }));
    ASSERT_TRUE(a.play(Move::take));
    // The take must be confirmed before the kill. Otherwise its number after the resume would
    // depend on timing.
    ASSERT_TRUE(wait_until({&a}, [&] { return a.game.number() == 1; }));

    child.kill_hard();
    // The room goes to away and not to closed: a process that dies does not give up its seat, so
    // the token still works.
    ASSERT_TRUE(wait_until({&a}, [&] { return a.game.room().phase == RoomPhase::away; }));
    ScriptedPlayer b(server.port());
    b.connection->send(Hello{});
    b.connection->send(Resume{line.substr(7)});
    ASSERT_TRUE(wait_until(
        {&a, &b}, [&] { return b.game.has_state() && a.game.room().phase == RoomPhase::playing; }));
    EXPECT_EQ(b.game.confirmed(), a.game.confirmed());
    EXPECT_EQ(b.game.number(), 1) << "the take before the kill was lost or taken twice";
    play_one(a, b);
}

TEST_F(OnlineServer, OutOfTurnStaleDuplicateAndForgedMovesChangeNothing) {
    ScriptedPlayer a(server.port());
    ScriptedPlayer b(server.port());
    seat(a, b);
    play_one(a, b); // player 1 takes; player 2 is to move
    ASSERT_EQ(a.game.confirmed().am_zug, 2);
    const std::uint64_t before = digest(a.game.confirmed());
    // One move has been played, so 2 is the next number, 1 is used and 40 lies far ahead. Player 1
    // steering down breaks two rules, and the expected answer shows that the turn is checked
    // before the line.
    const struct {
        const char* what;
        ScriptedPlayer* sender;
        MoveRequest move;
        Refusal why;
    } cases[] = {
        {"out of turn", &a, {2, Move::right}, Refusal::turn},
        {"player 1 steering player 2's line", &a, {2, Move::down}, Refusal::turn},
        {"across the own line", &b, {2, Move::left}, Refusal::line},
        {"stale", &b, {1, Move::down}, Refusal::stale},
        {"a duplicate of the last move", &b, {1, Move::take}, Refusal::stale},
        {"forged from the future", &b, {40, Move::down}, Refusal::stale},
        {"a take of the empty cell", &b, {2, Move::take}, Refusal::rules},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Refusals pile up over the cases, so each case waits for one more than its sender had
        // before.
        const std::size_t refusals = c.sender->game.refusals().size();
        // Sent straight through the connection and not through play(), so that the server has to
        // judge the move.
        c.sender->connection->send(c.move);
        ASSERT_TRUE(
            wait_until({&a, &b}, [&] { return c.sender->game.refusals().size() == refusals + 1; }));
        EXPECT_EQ(c.sender->game.refusals().back(), (Refused{c.move.number, c.why}));
        ASSERT_TRUE(wait_until({&a, &b}, [&] { return c.sender->game.number() == 1; }));
        EXPECT_EQ(digest(c.sender->game.confirmed()), before);
    }
    // The loop looked only at the sender of each case. Here both players must still hold the state
    // from before the first one.
    EXPECT_EQ(digest(a.game.confirmed()), before);
    EXPECT_EQ(digest(b.game.confirmed()), before);
    EXPECT_EQ(a.game.number(), 1);
    play_one(a, b); // and the game goes on
}

TEST_F(OnlineServer, BadInputClosesWithTheFittingCodeAndOneLogLineOtherRoomsPlayOn) {
    ScriptedPlayer a(server.port());
    ScriptedPlayer b(server.port());
    seat(a, b);
    std::string flood;
    const struct {
        const char* what;
        std::vector<std::string> texts;
        bool binary;
        int code;
    } cases[] = {
        {"over 1 KiB", {"name n=" + std::string(1100, 'x')}, false, 1009},
        {"malformed", {"move n=01 m=L"}, false, 1007},
        {"not UTF-8", {"name n=\xC3\x28"}, false, 1007},
        {"an unknown kind", {"teleport c=3 r=4"}, false, 1003},
        {"a kind only the server sends", {"room s=closed who=0 why=left"}, false, 1003},
        {"binary", {"hello v=1"}, true, 1003},
        {"a move before a seat", {"move n=1 m=L"}, false, 1002},
        {"hello twice", {"hello v=1"}, false, 1002},
        {"a flood", std::vector<std::string>(200, "ping t=1"), false, 1008},
    };
    int logged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPlayer bad(server.port());
        bad.connection->send(Hello{});
        ASSERT_TRUE(wait_until({&bad}, [&] { return !bad.received.empty(); }));
        for (const std::string& t : c.texts) {
            bad.connection->send_raw(t, c.binary);
        }
        ASSERT_TRUE(
            wait_until({&bad, &a, &b}, [&] { return bad.connection->link() == Link::closed; }));
        EXPECT_EQ(bad.connection->close_code(), c.code) << bad.connection->error();
        ++logged;
    }
    // The version: a clear error first, then the close.
    ScriptedPlayer old(server.port());
    old.connection->send(Hello{kProtocolVersion + 1});
    ASSERT_TRUE(wait_until({&old}, [&] { return old.connection->link() == Link::closed; }));
    ASSERT_TRUE(old.game.error());
    EXPECT_EQ(old.game.error()->why, ErrorCode::version);
    EXPECT_EQ(old.game.error()->version, kProtocolVersion);
    EXPECT_EQ(old.connection->close_code(), 1002);
    ++logged;

    // One log line for each, and the room beside them never noticed.
    const std::string log = server.log();
    int lines = 0;
    for (std::size_t at = log.find("closed 127.0.0.1:"); at != std::string::npos;
         at = log.find("closed 127.0.0.1:", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, logged) << log;
    EXPECT_NE(log.find("): protocol version " + std::to_string(kProtocolVersion + 1) +
                       ", this server speaks " + std::to_string(kProtocolVersion)),
              std::string::npos)
        << log;
    EXPECT_EQ(a.game.room().phase, RoomPhase::playing);
    play_one(a, b);
    play_one(a, b);
}

TEST_F(OnlineServer, StopSignalClosesEveryRoomAndTellsThePlayers) {
    ScriptedPlayer a(server.port());
    ScriptedPlayer b(server.port());
    seat(a, b);
    play_one(a, b);
    ::kill(server.pid(), SIGTERM);
    // The status message and the close code are both read below, so the wait runs until both lines
    // are closed and not just until the room is.
    ASSERT_TRUE(wait_until({&a, &b}, [&] {
        return a.connection->link() == Link::closed && b.connection->link() == Link::closed;
    }));
    for (const ScriptedPlayer* p : {&a, &b}) {
        EXPECT_EQ(p->game.room(), (RoomStatus{RoomPhase::closed, 0, CloseReason::shutdown}));
        // 1001 is WebSocket's "going away", which a client can tell from the codes for bad input.
        EXPECT_EQ(p->connection->close_code(), 1001);
    }
    EXPECT_EQ(server.stop(), 0);
}

TEST(OnlineServerLimits, ConnectionsPerAddressAreCapped) {
    ServerProcess server({"--max-per-address", "3"});
    // The players are kept in a vector so that their lines stay open and go on counting towards
    // the limit of 3.
    std::vector<std::unique_ptr<ScriptedPlayer>> players;
    for (int i = 0; i < 4; ++i) {
        players.push_back(std::make_unique<ScriptedPlayer>(server.port()));
        players.back()->connection->send(Hello{});
        // Each player is settled before the next one connects, so it is surely the fourth that is
        // over the limit. That one gets no message, so a closed line must end the wait as well.
        wait_until({players.back().get()}, [&] {
            return !players.back()->received.empty() ||
                   players.back()->connection->link() == Link::closed;
        });
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(players[static_cast<std::size_t>(i)]->connection->link(), Link::open) << i;
    }
    EXPECT_EQ(players[3]->connection->link(), Link::closed);
    EXPECT_NE(server.log().find("too many connections from 127.0.0.1"), std::string::npos);
}

// Uses a bare socket, because the client library would complete the handshake by itself.
TEST(OnlineServerLimits, AHandshakeThatDawdlesIsClosed) {
    ServerProcess server;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // If the server never closed the line, read would give up after 20 seconds with -1 instead of
    // hanging. Only 0, an orderly close by the server, passes.
    timeval timeout{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The empty line that ends an HTTP header is missing, so the server goes on waiting for the
    // rest.
    const std::string part = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"; // never finished
    ASSERT_EQ(write(fd, part.data(), part.size()), static_cast<ssize_t>(part.size()));
    char byte = 0;
    EXPECT_EQ(read(fd, &byte, 1), 0) << "the server still holds a connection that never asked";
    close(fd);
}

// A session's lines reach a named server without asking the resolver again (a lost network
// must not hold the game there on every reconnect), until a line through the remembered
// addresses does not open.
TEST(ClientLines, ANameIsResolvedOnceAndAgainOnlyWhenItsAddressesFail) {
    ServerProcess server;
    // Polls a line until it has opened or failed. After 10 seconds it returns connecting, which
    // matches none of the expected results and so fails the test.
    const auto settle = [](Connection& line) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (line.link() == Link::connecting && std::chrono::steady_clock::now() < deadline) {
            line.poll();
            std::this_thread::sleep_for(2ms);
        }
        return line.link();
    };

    // Shared with the connection, which fills in the host and its addresses when it resolves the
    // name.
    auto seen = std::make_shared<ResolvedAddresses>();
    Connection first("localhost", server.port(), Security::plain, kLineTimeout, seen);
    EXPECT_EQ(settle(first), Link::open) << first.error();
    EXPECT_EQ(seen->host, "localhost");
    EXPECT_FALSE(seen->addresses.empty());

    // A name no resolver knows (.invalid) reaches the server through the addresses remembered.
    auto kept =
        std::make_shared<ResolvedAddresses>(ResolvedAddresses{"tessarin.invalid", {"127.0.0.1"}});
    // The name cannot be resolved, so an open line proves that the remembered address was used.
    Connection remembered("tessarin.invalid", server.port(), Security::plain, kLineTimeout, kept);
    EXPECT_EQ(settle(remembered), Link::open) << remembered.error();

    // A port bound but not listening refuses: that line never opens, and the addresses are
    // forgotten, so the next line asks the resolver (which knows no such name).
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the system picks a free one and getsockname tells which. Holding
    // it bound keeps other programs from listening there during the test.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    Connection refused("tessarin.invalid", ntohs(address.sin_port), Security::plain, kLineTimeout,
                       kept);
    EXPECT_EQ(settle(refused), Link::closed);
    close(fd);
    EXPECT_TRUE(kept->addresses.empty());
    // This is the port that worked before, so the only thing that can fail now is looking up the
    // name.
    Connection again("tessarin.invalid", server.port(), Security::plain, kLineTimeout, kept);
    EXPECT_EQ(settle(again), Link::closed);
    EXPECT_NE(again.error().find("could not be resolved"), std::string::npos) << again.error();
}

TEST(SiteEncoding, ACodingIsTakenWhenTheBrowserAcceptsIt) {
    const struct {
        const char* header;
        bool gzip;
        bool br;
    } cases[] = {
        {"", false, false},
        {"gzip", true, false},
        {"br, GZip", true, true},
        {"deflate, x-gzip", true, false},
        {"x-br", false, false},
        {"gzip;q=0.5, br;q=1.0", true, true},
        {"gzip ; q=0.001", true, false},
        {"gzip;q=0", false, false},
        {"gzip; q=0.000, br", false, true},
        {"br;q=0, gzip", true, false},
        {"gzip;q=nonsense", false, false},
        {"identity", false, false},
        {"*", true, true},
        {"*;q=0", false, false},
        {"br, *", true, true},
        {"*, gzip;q=0", false, true},
        {"gzipped, brotli", false, false},
        {"identity;q=1, gzip;q=0", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tessarin::server::accepts_gzip(c.header), c.gzip) << '"' << c.header << '"';
        EXPECT_EQ(tessarin::server::accepts_coding(c.header, "br"), c.br) << '"' << c.header << '"';
    }
}

class SiteFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(site / "sub");
        std::ofstream(site / "index.html") << "<p>Tessarin</p>";
        std::ofstream(site / "tessarin.wasm") << "wasm";
        std::ofstream(site / "tessarin.js") << "plain js";
        std::ofstream(site / "tessarin.js.gz") << "gzipped js";
        std::ofstream(site / "tessarin.js.br") << "brotli js";
        std::ofstream(site / "sub" / "a.txt") << "a";
        std::ofstream(root / "secret.txt") << "secret";
        std::filesystem::create_symlink(root / "secret.txt", site / "link.txt");
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tessarin-site-" + std::to_string(getpid()));
    // Built from root, which therefore has to be declared first.
    std::filesystem::path site = root / "site";
};

TEST_F(SiteFiles, ServedWithTheirTypesCompressedWhenTakenAndNeverFromOutside) {
    ServerProcess server({"--site", site.string()});
    auto get = [&](const std::string& target, const std::string& extra = "") {
        return http_exchange(server.port(), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                                extra + "Connection: close\r\n\r\n");
    };
    const std::string index = get("/");
    EXPECT_NE(index.find("200 OK"), std::string::npos) << index;
    EXPECT_NE(index.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
    EXPECT_NE(index.find("<p>Tessarin</p>"), std::string::npos);
    EXPECT_NE(get("/tessarin.wasm").find("Content-Type: application/wasm"), std::string::npos);
    const std::string plain = get("/tessarin.js");
    EXPECT_NE(plain.find("plain js"), std::string::npos);
    EXPECT_EQ(plain.find("Content-Encoding"), std::string::npos);
    // Brotli first, gzip for a browser that takes only gzip, each named with its coding and
    // the file's own type; the answer varies by what the browser takes.
    const std::string br = get("/tessarin.js", "Accept-Encoding: gzip, deflate, br, zstd\r\n");
    EXPECT_NE(br.find("Content-Encoding: br"), std::string::npos) << br;
    EXPECT_NE(br.find("brotli js"), std::string::npos) << br;
    EXPECT_NE(br.find("Content-Type: text/javascript"), std::string::npos);
    EXPECT_NE(br.find("Vary: Accept-Encoding"), std::string::npos) << br;
    const std::string gz = get("/tessarin.js", "Accept-Encoding: br;q=0, gzip\r\n");
    EXPECT_NE(gz.find("Content-Encoding: gzip"), std::string::npos) << gz;
    EXPECT_NE(gz.find("gzipped js"), std::string::npos);
    EXPECT_NE(gz.find("Content-Type: text/javascript"), std::string::npos);
    const std::string refused = get("/tessarin.js", "Accept-Encoding: gzip;q=0, deflate\r\n");
    EXPECT_NE(refused.find("plain js"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("Content-Encoding"), std::string::npos) << refused;
    // A compressed copy older than its file is left from an earlier build: the next coding's
    // copy is served, or the file.
    std::filesystem::last_write_time(site / "tessarin.js.br",
                                     std::filesystem::last_write_time(site / "tessarin.js") -
                                         std::chrono::hours(1));
    const std::string older_br = get("/tessarin.js", "Accept-Encoding: br, gzip\r\n");
    EXPECT_NE(older_br.find("gzipped js"), std::string::npos) << older_br;
    std::filesystem::last_write_time(site / "tessarin.js.gz",
                                     std::filesystem::last_write_time(site / "tessarin.js") -
                                         std::chrono::hours(1));
    const std::string stale = get("/tessarin.js", "Accept-Encoding: br, gzip\r\n");
    EXPECT_NE(stale.find("plain js"), std::string::npos) << stale;
    EXPECT_EQ(stale.find("Content-Encoding"), std::string::npos) << stale;
    EXPECT_NE(get("/sub/a.txt?x=1").find("200 OK"), std::string::npos);

    const std::string head = http_exchange(
        server.port(), "HEAD /tessarin.wasm HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(head.find("Content-Length: 4"), std::string::npos) << head;
    EXPECT_EQ(head.find("wasm\r\n\r\nwasm"), std::string::npos);

    for (const char* outside :
         {"/../secret.txt", "/sub/../../secret.txt", "/%2e%2e/secret.txt",
          "/sub/%2E%2E/%2E%2E/secret.txt", "/..%2fsecret.txt", "/link.txt",
          "/sub/..%5c..%5csecret.txt", "//etc/passwd", "/missing.html", "secret.txt"}) {
        SCOPED_TRACE(outside);
        const std::string answer = get(outside);
        EXPECT_EQ(answer.find("secret"), std::string::npos) << answer;
        EXPECT_EQ(answer.find(" 200 "), std::string::npos) << answer;
    }
    const std::string post = http_exchange(
        server.port(),
        "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_NE(post.find("405"), std::string::npos) << post;
}

} // namespace
} // namespace tessarin::online::testing
