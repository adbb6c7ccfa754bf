// redis:// URLs of the Redis client (server/store/redis_url.h): the forms it takes, the
// mistakes it names, and that no message shows the password.

#include "server/store/redis_url.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace tessarin::server::store {
namespace {

TEST(RedisUrl, TheFormsItTakes) {
    const ParsedRedisUrl plain = parse_redis_url("redis://127.0.0.1:6379");
    // ASSERT ends the test here and prints the parser's message, since the fields checked below
    // mean nothing after a failed parse.
    ASSERT_TRUE(plain.error.empty()) << plain.error;
    EXPECT_EQ(plain.url.host, "127.0.0.1");
    EXPECT_EQ(plain.url.port, 6379);
    // What a URL leaves out comes back as an empty user, an empty password and database 0, and
    // describe() then writes none of the three.
    EXPECT_EQ(plain.url.user, "");
    EXPECT_EQ(plain.url.password, "");
    EXPECT_EQ(plain.url.db, 0);
    EXPECT_EQ(plain.url.describe(), "redis://127.0.0.1:6379");

    const ParsedRedisUrl password = parse_redis_url("redis://:s3cret@localhost:7000/2");
    ASSERT_TRUE(password.error.empty()) << password.error;
    EXPECT_EQ(password.url.host, "localhost");
    EXPECT_EQ(password.url.port, 7000);
    EXPECT_EQ(password.url.user, "");
    EXPECT_EQ(password.url.password, "s3cret");
    EXPECT_EQ(password.url.db, 2);
    // describe() shows *** in place of the password but keeps the colon before it and a database
    // other than 0.
    EXPECT_EQ(password.url.describe(), "redis://:***@localhost:7000/2");

    // Escapes are decoded after the split: %40 becomes @ and %2F becomes /, so p%40ss%2Fw0rd reads
    // as p@ss/w0rd. The brackets keep the colons of the IPv6 address apart from the one before the
    // port; host holds the address without them.
    const ParsedRedisUrl acl = parse_redis_url("redis://tessarin:p%40ss%2Fw0rd@[::1]:6380/0");
    ASSERT_TRUE(acl.error.empty()) << acl.error;
    EXPECT_EQ(acl.url.host, "::1");
    EXPECT_EQ(acl.url.port, 6380);
    EXPECT_EQ(acl.url.user, "tessarin");
    EXPECT_EQ(acl.url.password, "p@ss/w0rd");
    // describe() puts the brackets back and drops the /0, as database 0 is the default.
    EXPECT_EQ(acl.url.describe(), "redis://tessarin:***@[::1]:6380");

    // A password may hold @, : and / as they are: the credentials end at the last @.
    const ParsedRedisUrl raw = parse_redis_url("redis://:a@b:c/d@198.51.100.3:1/");
    ASSERT_TRUE(raw.error.empty()) << raw.error;
    EXPECT_EQ(raw.url.password, "a@b:c/d");
    EXPECT_EQ(raw.url.host, "198.51.100.3");
    EXPECT_EQ(raw.url.port, 1);
    // A slash with nothing after it counts as no database given, so it is 0 and not an error.
    EXPECT_EQ(raw.url.db, 0);
}

TEST(RedisUrl, MistakesAreNamedWithoutThePassword) {
    // Each pair is a URL and a piece of text its error must contain, so the rest of the wording
    // may change freely. Ports 0 and 65536 lie just outside the range 1 to 65535.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "not a Redis URL"},
        {"127.0.0.1:6379", "not a Redis URL"},
        {"http://127.0.0.1:6379", "unknown scheme 'http'"},
        {"rediss://:hunter2@127.0.0.1:6379", "not supported"},
        {"redis://127.0.0.1", "missing port"},
        {"redis://127.0.0.1:", "missing port"},
        {"redis://:hunter2@127.0.0.1/3", "missing port"},
        {"redis://127.0.0.1:0", "bad port '0'"},
        {"redis://127.0.0.1:65536", "bad port '65536'"},
        {"redis://127.0.0.1:-1", "bad port"},
        {"redis://127.0.0.1:63x9", "bad port"},
        {"redis://127.0.0.1:6379/x", "bad db 'x'"},
        {"redis://127.0.0.1:6379/-1", "bad db"},
        {"redis://127.0.0.1:6379/1/2", "bad db"},
        {"redis://:hunter2@redis.example.org:6379", "not an IP address or localhost"},
        {"redis://:6379", "missing host"},
        {"redis://[::1:6379", "closing ']'"},
        {"redis://[::1]6379", "missing port"},
        {"redis://hunter2@127.0.0.1:6379", "credentials without ':'"},
        {"redis://user:@127.0.0.1:6379", "empty password"},
        {"redis://:hunter2%4@127.0.0.1:6379", "bad %-escape in the password"},
        {"redis://:hunter2%zz@127.0.0.1:6379", "bad %-escape in the password"},
    };
    for (const auto& [text, why] : cases) {
        // The trace adds the URL to a failure, as all cases share the same checks.
        SCOPED_TRACE(text);
        const ParsedRedisUrl parsed = parse_redis_url(text);
        ASSERT_FALSE(parsed.error.empty());
        EXPECT_NE(parsed.error.find(why), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find("hunter2"), std::string::npos) << parsed.error;
    }
}

} // namespace
} // namespace tessarin::server::store
