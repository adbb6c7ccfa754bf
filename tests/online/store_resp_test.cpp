// The RESP2 parser and command encoder of the Redis client (server/store/resp.h): every reply
// type, every cut of a reply, malformed input, replies split across many feeds.

#include "server/store/resp.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace tessarin::server::store {
namespace {

using namespace std::string_literals;
using Status = RespParser::Status;

struct Case {
    std::string bytes;
    Reply reply;
};

std::vector<Case> every_type() {
    return {
        {"+OK\r\n", Reply::simple_string("OK")},
        {"+\r\n", Reply::simple_string("")},
        {"-ERR unknown command 'FOO'\r\n", Reply::error_text("ERR unknown command 'FOO'")},
        {"-WRONGTYPE Operation against a key\r\n",
         Reply::error_text("WRONGTYPE Operation against a key")},
        {":0\r\n", Reply::number(0)},
        {":-42\r\n", Reply::number(-42)},
        {":9223372036854775807\r\n", Reply::number(9223372036854775807)},
        {":-9223372036854775808\r\n", Reply::number(-9223372036854775807 - 1)},
        {"$5\r\nhello\r\n", Reply::bulk_string("hello")},
        {"$0\r\n\r\n", Reply::bulk_string("")},
        {"$8\r\na\0b\r\nc\r\n\r\n"s, Reply::bulk_string("a\0b\r\nc\r\n"s)},
        {"$-1\r\n", Reply::null_bulk()},
        {"*0\r\n", Reply::array({})},
        {"*-1\r\n", Reply::null_array()},
        {"*3\r\n:1\r\n$1\r\nx\r\n+y\r\n",
         Reply::array({Reply::number(1), Reply::bulk_string("x"), Reply::simple_string("y")})},
        {"*2\r\n$-1\r\n*-1\r\n", Reply::array({Reply::null_bulk(), Reply::null_array()})},
        {"*2\r\n-ERR one\r\n+OK\r\n",
         Reply::array({Reply::error_text("ERR one"), Reply::simple_string("OK")})},
        // XREAD: [[stream, [[id, [field, value]]]]]
        {"*1\r\n*2\r\n$7\r\nroom:42\r\n*1\r\n*2\r\n$3\r\n1-0\r\n*2\r\n$4\r\nmove\r\n$1\r\nR\r\n",
         Reply::array({Reply::array(
             {Reply::bulk_string("room:42"),
              Reply::array({Reply::array(
                  {Reply::bulk_string("1-0"),
                   Reply::array({Reply::bulk_string("move"), Reply::bulk_string("R")})})})})})},
        {"*3\r\n*0\r\n*1\r\n*0\r\n:7\r\n",
         Reply::array({Reply::array({}), Reply::array({Reply::array({})}), Reply::number(7)})},
    };
}

TEST(RespParser, EveryReplyType) {
    for (const Case& c : every_type()) {
        SCOPED_TRACE(describe(c.reply));
        RespParser parser;
        parser.feed(c.bytes);
        Reply got;
        ASSERT_EQ(parser.next(got), Status::complete) << parser.error();
        EXPECT_EQ(got, c.reply) << describe(got);
        EXPECT_EQ(parser.next(got), Status::incomplete);
        EXPECT_EQ(parser.buffered(), 0u);
    }
}

// Every prefix of a reply is incomplete; the rest then makes it whole, once.
TEST(RespParser, EveryTruncatedPrefixIsIncompleteAndParsesOnceWhole) {
    for (const Case& c : every_type()) {
        for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
            SCOPED_TRACE(describe(c.reply) + " cut at " + std::to_string(cut));
            RespParser parser;
            parser.feed(c.bytes.substr(0, cut));
            Reply got;
            ASSERT_EQ(parser.next(got), Status::incomplete) << parser.error();
            ASSERT_EQ(parser.next(got), Status::incomplete) << parser.error();
            parser.feed(c.bytes.substr(cut));
            ASSERT_EQ(parser.next(got), Status::complete) << parser.error();
            EXPECT_EQ(got, c.reply) << describe(got);
            EXPECT_EQ(parser.next(got), Status::incomplete);
        }
    }
}

// All the replies back to back, fed a byte at a time and in uneven pieces, asking after each.
TEST(RespParser, RepliesSplitAcrossManyFeeds) {
    std::string all;
    std::vector<Reply> expected;
    for (const Case& c : every_type()) {
        all += c.bytes;
        expected.push_back(c.reply);
    }
    for (const std::size_t piece : {1u, 2u, 3u, 7u, 13u, 64u, 100000u}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        RespParser parser;
        std::vector<Reply> got;
        for (std::size_t at = 0; at < all.size(); at += piece) {
            parser.feed(std::string_view(all).substr(at, piece));
            Reply r;
            Status s;
            while ((s = parser.next(r)) == Status::complete) {
                got.push_back(std::move(r));
            }
            ASSERT_EQ(s, Status::incomplete) << parser.error();
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(parser.buffered(), 0u);
    }
}

TEST(RespParser, LargeBulkStringInSmallPieces) {
    const std::string value(3'000'000, 'v');
    const std::string bytes = "$" + std::to_string(value.size()) + "\r\n" + value + "\r\n";
    RespParser parser;
    Reply got;
    for (std::size_t at = 0; at < bytes.size(); at += 4096) {
        ASSERT_EQ(parser.next(got), Status::incomplete);
        parser.feed(std::string_view(bytes).substr(at, 4096));
    }
    ASSERT_EQ(parser.next(got), Status::complete) << parser.error();
    EXPECT_EQ(got.text.size(), value.size());
    EXPECT_EQ(got.text, value);
}

TEST(RespParser, MalformedRepliesAreErrors) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"?what\r\n", "bad type byte"},
        {"\r\n", "bad type byte"},
        {"_\r\n", "bad type byte"},              // RESP3 null
        {"%1\r\n+a\r\n+b\r\n", "bad type byte"}, // RESP3 map
        {"\0\r\n"s, "bad type byte"},
        {":\r\n", "bad integer"},
        {":12a\r\n", "bad integer"},
        {": 1\r\n", "bad integer"},
        {":+1\r\n", "bad integer"},
        {":99999999999999999999\r\n", "bad integer"},
        {"$\r\n", "bad bulk string length"},
        {"$-2\r\n", "bad bulk string length"},
        {"$x\r\n", "bad bulk string length"},
        {"$3\r\nabcd\r\n", "not followed by CR LF"},
        {"$3\r\nabc\n\n", "not followed by CR LF"},
        {"$67108865\r\n", "over the cap"}, // one byte over 64 MiB: refused before any data
        {"$9223372036854775807\r\n", "over the cap"},
        {"*-2\r\n", "bad array length"},
        {"*x\r\n", "bad array length"},
        {"*1048577\r\n", "over the cap"},
        {"+OK\n", "line feed without carriage return"},
        {"+O\rK\r\n", "carriage return without line feed"},
        {"*2\r\n+OK\r\n!oops\r\n", "bad type byte"},
    };
    for (const auto& [bytes, why] : cases) {
        SCOPED_TRACE(bytes);
        RespParser parser;
        parser.feed(bytes);
        Reply got;
        ASSERT_EQ(parser.next(got), Status::error);
        EXPECT_NE(parser.error().find(why), std::string::npos) << parser.error();
        EXPECT_TRUE(parser.failed());
        // It stays so: the stream cannot be read on.
        parser.feed("+OK\r\n");
        EXPECT_EQ(parser.next(got), Status::error);
    }
}

TEST(RespParser, LimitsOfLinesAndDepth) {
    RespLimits limits;
    limits.max_line = 16;
    limits.max_depth = 4;
    {
        // An endless line is refused once it is longer than the cap, end or not.
        RespParser parser(limits);
        parser.feed("+" + std::string(16, 'a'));
        Reply got;
        EXPECT_EQ(parser.next(got), Status::incomplete);
        parser.feed("a");
        EXPECT_EQ(parser.next(got), Status::error);
    }
    {
        // Refused alike whatever follows the cap, and however the bytes came.
        const std::string over = "-" + std::string(17, 'e') + "\n\r\n";
        RespParser whole(limits);
        RespParser pieces(limits);
        whole.feed(over);
        Reply got;
        EXPECT_EQ(whole.next(got), Status::error);
        for (const char c : over) {
            pieces.feed(std::string(1, c));
            if (pieces.next(got) == Status::error) {
                break;
            }
        }
        EXPECT_TRUE(pieces.failed());
        EXPECT_EQ(whole.error(), pieces.error());
        EXPECT_NE(whole.error().find("over the cap"), std::string::npos) << whole.error();
    }
    {
        RespParser parser(limits);
        parser.feed("+" + std::string(16, 'a') + "\r\n");
        Reply got;
        EXPECT_EQ(parser.next(got), Status::complete) << parser.error();
    }
    {
        RespParser parser(limits);
        parser.feed("*1\r\n*1\r\n*1\r\n*1\r\n:1\r\n");
        Reply got;
        EXPECT_EQ(parser.next(got), Status::complete) << parser.error();
        parser.feed("*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n:1\r\n");
        EXPECT_EQ(parser.next(got), Status::error);
        EXPECT_NE(parser.error().find("nested deeper"), std::string::npos);
    }
    {
        // The default depth cap stops a reply of nothing but array headers.
        RespParser parser;
        std::string deep;
        for (int i = 0; i < 100000; ++i) {
            deep += "*1\r\n";
        }
        parser.feed(deep);
        Reply got;
        EXPECT_EQ(parser.next(got), Status::error);
    }
}

// A bulk string's length at the cap is waited for without taking the memory beforehand.
TEST(RespParser, BulkAtTheCapIsIncompleteUntilItsBytesCome) {
    RespParser parser;
    parser.feed("$67108864\r\n");
    Reply got;
    EXPECT_EQ(parser.next(got), Status::incomplete);
    EXPECT_EQ(parser.buffered(), 11u);
}

TEST(RespEncoder, CommandsAreArraysOfBulkStrings) {
    EXPECT_EQ(encode_command({"PING"}), "*1\r\n$4\r\nPING\r\n");
    EXPECT_EQ(encode_command({"SET", "k", ""}), "*3\r\n$3\r\nSET\r\n$1\r\nk\r\n$0\r\n\r\n");
    const std::string binary = "a\0\r\n$*"s;
    EXPECT_EQ(encode_command({"SET", "k", binary}),
              "*3\r\n$3\r\nSET\r\n$1\r\nk\r\n$6\r\n" + binary + "\r\n");

    // What is encoded parses back as the same strings.
    std::string both;
    append_command(both, {"XADD", "room:1", "*", "move", binary});
    append_command(both, {"GET", std::string(70000, 'k')});
    RespParser parser;
    parser.feed(both);
    Reply got;
    ASSERT_EQ(parser.next(got), Status::complete);
    EXPECT_EQ(got, Reply::array({Reply::bulk_string("XADD"), Reply::bulk_string("room:1"),
                                 Reply::bulk_string("*"), Reply::bulk_string("move"),
                                 Reply::bulk_string(binary)}));
    ASSERT_EQ(parser.next(got), Status::complete);
    EXPECT_EQ(got.elements.at(1).text.size(), 70000u);
    EXPECT_EQ(parser.next(got), Status::incomplete);
}

} // namespace
} // namespace tessarin::server::store
