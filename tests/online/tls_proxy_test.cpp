// wss:// as players reach a server behind nginx: the shipped nginx configuration ending TLS in
// front of tessarin-server, certificates of the test's own, the client trusting only what
// SSL_CERT_FILE names.

#include "online/client/connection.h"
#include "tests/online/support/redis_process.h"
#include "tests/online/support/server_process.h"
#include "tests/online/support/session_players.h"
#include "tests/online/support/tls_proxy.h"

#include <csignal>
#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

namespace tessarin::online::testing {
namespace {

// Polls the connections until `done` holds (true) or 10 s have passed (false).
bool poll_until(std::initializer_list<Connection*> lines, const std::function<bool()>& done) {
    const auto deadline = now() + std::chrono::milliseconds(10'000);
    while (!done()) {
        if (now() > deadline) {
            return false;
        }
        for (Connection* line : lines) {
            line->poll();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

const std::vector<std::string> kLocalNames{"DNS:localhost", "IP:127.0.0.1"};

TEST(TlsProxy, TwoSessionsPlayOverWssAndTheServersCloseIsAClose) {
    ScratchFolder scratch;
    const Certificate certificate = make_certificate(scratch.path(), "localhost", kLocalNames);
    ServerProcess server({"--trusted-proxy", "127.0.0.1"});
    TlsProxy proxy(scratch.path(), certificate, server.port());
    TrustOnly trust(certificate.file);

    Player a(proxy.port(), std::nullopt, "localhost", Security::tls);
    ASSERT_TRUE(waits_with_code(a)) << "\nnginx: " << proxy.error_log();
    Player b(proxy.port(), Join{"", a.session.code()}, "localhost", Security::tls);
    ASSERT_TRUE(named(a, b));
    ASSERT_TRUE(moved(a, {{.right = true}, {.button1 = true}}, a, b, 2));
    ASSERT_TRUE(moved(b, {{.down = true}}, a, b, 3));
    EXPECT_EQ(a.lines.size(), 1u) << "the inviter's line broke on the way";
    EXPECT_EQ(b.lines.size(), 1u) << "the friend's line broke on the way";

    // The server shuts down: its close comes through nginx and TLS, and is a close (1001),
    // not a broken line, even where the TLS stream ends without its own goodbye. The players
    // answer the close meanwhile (the server waits for them to).
    ASSERT_EQ(::kill(server.pid(), SIGTERM), 0);
    ASSERT_TRUE(pump({&a, &b}, [&] {
        return a.lines.back()->link() == Link::closed && b.lines.back()->link() == Link::closed;
    }));
    EXPECT_EQ(server.stop(), 0) << server.log();
    for (const Player* p : {&a, &b}) {
        EXPECT_EQ(p->session.stage(), Stage::closed) << p->session.message();
        EXPECT_EQ(p->lines.back()->close_code(), 1001);
        EXPECT_EQ(p->lines.back()->error(), "");
    }
}

TEST(TlsProxy, ACertificateThatFailsEndsTheLineWithTheReasonAndNothingGoesInTheClear) {
    ScratchFolder scratch;
    // nginx shows a certificate for another host; a second one stands for an authority the
    // client trusts that did not sign the first.
    const Certificate served =
        make_certificate(scratch.path(), "elsewhere", {"DNS:elsewhere.example"});
    const Certificate other = make_certificate(scratch.path(), "other", kLocalNames);
    ServerProcess server({"--trusted-proxy", "127.0.0.1"});
    TlsProxy proxy(scratch.path(), served, server.port());

    struct Case {
        const char* what;
        std::filesystem::path trusted;
        std::string host;
        int reason; // OpenSSL's verification result
    };
    const Case cases[] = {
        {"signed by no trusted authority", other.file, "localhost",
         X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT},
        {"for another host name", served.file, "localhost", X509_V_ERR_HOSTNAME_MISMATCH},
        {"for another address", served.file, "127.0.0.1", X509_V_ERR_IP_ADDRESS_MISMATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrustOnly trust(c.trusted);
        Connection line(c.host, proxy.port(), Security::tls);
        line.send(Hello{});
        bool opened = false;
        ASSERT_TRUE(poll_until({&line}, [&] {
            opened = opened || line.link() == Link::open;
            return line.link() == Link::closed;
        }));
        EXPECT_FALSE(opened);
        EXPECT_EQ(line.error(), std::string("the server's certificate could not be verified: ") +
                                    X509_verify_cert_error_string(c.reason));
    }
    // Not a request reached nginx: no line went on without TLS, in the clear or otherwise.
    EXPECT_EQ(proxy.access_log(), "");
}

// Several instances given the same Redis behind the one nginx share the rooms: the players'
// programs play through whichever instance nginx passes them to, and when one instance is
// killed mid-game, the programs it served reconnect through nginx to the other, which carries
// the game on from where it was.
TEST(TlsProxy, TwoInstancesSharingTheRoomsCarryAGameOnWhenOneIsKilled) {
    ScratchFolder scratch;
    const Certificate certificate = make_certificate(scratch.path(), "localhost", kLocalNames);
    RedisProcess redis({}, RedisData::kept);
    const std::vector<std::string> shared{"--trusted-proxy", "127.0.0.1", "--redis", redis.url()};
    ServerProcess first(shared);
    ServerProcess second(shared);
    TlsProxy proxy(scratch.path(), certificate,
                   std::vector<std::uint16_t>{first.port(), second.port()});
    TrustOnly trust(certificate.file);
    const auto logs = [&] {
        return "\nfirst: " + first.log() + "second: " + second.log() +
               "nginx: " + proxy.error_log();
    };

    Player a(proxy.port(), std::nullopt, "localhost", Security::tls);
    ASSERT_TRUE(waits_with_code(a)) << logs();
    Player b(proxy.port(), Join{"", a.session.code()}, "localhost", Security::tls);
    ASSERT_TRUE(named(a, b)) << logs();
    ASSERT_TRUE(moved(a, {{.right = true}, {.button1 = true}}, a, b, 2)) << logs();
    ASSERT_TRUE(moved(b, {{.down = true}}, a, b, 3)) << logs();

    // The second instance dies; whoever it served comes back through the first.
    ASSERT_EQ(::kill(second.pid(), SIGKILL), 0);
    ASSERT_TRUE(pump({&a, &b}, [&] { return a.lines.size() + b.lines.size() > 2; }))
        << "no line broke: both players were on the first instance" << logs();
    ASSERT_TRUE(pump(
        {&a, &b},
        [&] {
            return !a.session.reconnecting() && !b.session.reconnecting() &&
                   a.session.stage() == Stage::playing && b.session.stage() == Stage::playing;
        },
        std::chrono::seconds(30)))
        << a.session.message() << b.session.message() << logs();
    EXPECT_TRUE(agree(a, b));
    EXPECT_EQ(a.session.game().number(), 3) << "a move before the kill was lost or doubled";

    // The player to move takes the stone under the pointer, or steps along their line.
    const rules::GameState& state = a.session.game().confirmed();
    Player& mover = state.am_zug == 1 ? a : b;
    press(mover.session, state.feld(state.spalte, state.zeile) != 0 ? rules::Input{.button1 = true}
                         : &mover == &a                             ? rules::Input{.right = true}
                                                                    : rules::Input{.down = true});
    EXPECT_TRUE(pump({&a, &b}, [&] { return a.session.game().number() == 4 && agree(a, b); }))
        << "no move after the failover" << logs();
}

// Behind the proxy every line comes from nginx's address: the server counts each client's
// own, from the X-Forwarded-For nginx sets, and only because the proxy is trusted.
TEST(TlsProxy, TheServerCountsConnectionsPerClientBehindTheProxy) {
    ScratchFolder scratch;
    const Certificate certificate = make_certificate(scratch.path(), "localhost", kLocalNames);
    ServerProcess server({"--trusted-proxy", "127.0.0.1", "--max-per-address", "1"});
    TlsProxy proxy(scratch.path(), certificate, server.port());
    TrustOnly trust(certificate.file);

    Connection first("localhost", proxy.port(), Security::tls);
    ASSERT_TRUE(poll_until({&first}, [&] { return first.link() != Link::connecting; }));
    ASSERT_EQ(first.link(), Link::open) << first.error();
    {
        // Another client, from 127.0.0.2: its line is its own, not the proxy's second one.
        const UpgradeFrom another("127.0.0.2", proxy.port());
        EXPECT_EQ(another.status().substr(0, 12), "HTTP/1.1 101")
            << another.status() << "\nserver: " << server.log();
    }
    // The first client's second line is over its cap.
    Connection second("localhost", proxy.port(), Security::tls);
    ASSERT_TRUE(poll_until({&first, &second}, [&] { return second.link() == Link::closed; }));
    EXPECT_NE(second.error(), "");
    EXPECT_NE(server.log().find("too many connections from 127.0.0.1\n"), std::string::npos)
        << server.log();
    EXPECT_EQ(first.link(), Link::open) << first.error();
}

} // namespace
} // namespace tessarin::online::testing
