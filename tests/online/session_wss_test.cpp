// Two game sessions over wss:// from Windows (under Wine): the Linux tessarin-server behind
// nginx ending TLS with a certificate of the test's own, which tests/windows/wine_server_test.sh
// --tls starts. The client trusts that certificate through SSL_CERT_FILE, beside the system's
// store; while it trusts only another one, or only the system's store, the line is refused with
// OpenSSL's reason and goes nowhere in the clear.

#include "tests/online/support/session_players.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace tessarin::online::testing {
namespace {

std::string given(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        throw std::runtime_error(std::string("no ") + name +
                                 ": run this program through tests/windows/wine_server_test.sh "
                                 "--tls, which starts nginx in front of the server");
    }
    return value;
}

std::uint16_t tls_port() {
    return static_cast<std::uint16_t>(std::stoi(given("TESSARIN_TLS_PORT")));
}

// SSL_CERT_FILE names `file`; empty: the system's store alone.
void trust(const std::string& file) {
    _putenv_s("SSL_CERT_FILE", file.c_str());
}

TEST(SessionServerWss, TwoSessionsPlayOverWss) {
    trust(given("TESSARIN_TLS_CERTIFICATE"));
    Player a(tls_port(), std::nullopt, "localhost", Security::tls);
    ASSERT_TRUE(waits_with_code(a));
    Player b(tls_port(), Join{"", a.session.code()}, "localhost", Security::tls);
    ASSERT_TRUE(named(a, b));
    ASSERT_TRUE(moved(a, {{.right = true}, {.button1 = true}}, a, b, 2));
    EXPECT_EQ(a.lines.size(), 1u) << "the inviter's line broke on the way";
    EXPECT_EQ(b.lines.size(), 1u) << "the friend's line broke on the way";
}

TEST(SessionServerWss, AnUntrustedCertificateEndsTheLineWithTheReason) {
    const struct {
        const char* what;
        std::string trusted;
    } cases[] = {
        {"another certificate", given("TESSARIN_TLS_OTHER_CERTIFICATE")},
        {"the system's store alone", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trust(c.trusted);
        Connection line("localhost", tls_port(), Security::tls);
        line.send(Hello{});
        bool opened = false;
        const auto deadline = now() + std::chrono::milliseconds(10'000);
        while (line.link() != Link::closed && now() < deadline) {
            line.poll();
            opened = opened || line.link() == Link::open;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(line.link(), Link::closed);
        EXPECT_FALSE(opened);
        EXPECT_EQ(line.error(),
                  "the server's certificate could not be verified: self-signed certificate");
    }
}

} // namespace
} // namespace tessarin::online::testing
