#include "app/command_line.h"
#include "online_screens/online_address.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::app {
namespace {

using Action = CommandLine::Action;

struct Fall {
    std::vector<std::string> args;
    Action action;
    std::string error;
};

TEST(CommandLine, ReadsEachArgument) {
    const std::vector<Fall> faelle = {
        {{}, Action::play, ""},
        {{"--help"}, Action::help, ""},
        {{"-h"}, Action::help, ""},
        {{"--version"}, Action::version, ""},
        {{"--version", "--help"}, Action::help, ""},
        {{"--colour"},
         Action::error,
         "unknown option '--colour' (tessarin --help lists the options)"},
        {{"--version", "-x"},
         Action::error,
         "unknown option '-x' (tessarin --help lists the options)"},
        {{"board.txt"},
         Action::error,
         "unexpected argument 'board.txt' (tessarin --help lists the options)"},
        {{""}, Action::error, "unexpected argument '' (tessarin --help lists the options)"},
        {{"--scale", "3", "--fullscreen"}, Action::play, ""},
        {{"--scale=8"}, Action::play, ""},
        {{"--clear-stones", "--still-pointer"}, Action::play, ""},
        {{"--clear-stones=yes"},
         Action::error,
         "unknown option '--clear-stones=yes' (tessarin --help lists the options)"},
        {{"--scale"},
         Action::error,
         "option '--scale' needs a value, a whole number from 1 to 8 (tessarin --help lists the "
         "options)"},
        {{"--opponent", "strong", "--scale", "2"}, Action::play, ""},
        {{"--opponent=series"}, Action::play, ""},
        {{"--opponent"},
         Action::error,
         "option '--opponent' needs a value: greedy, strong or series (tessarin --help lists the "
         "options)"},
    };
    for (const Fall& f : faelle) {
        const CommandLine line = parse_command_line(f.args);
        std::string gesagt;
        for (const auto& a : f.args) {
            gesagt += "[" + a + "]";
        }
        EXPECT_EQ(line.action, f.action) << gesagt;
        EXPECT_EQ(line.error, f.error) << gesagt;
    }
}

TEST(CommandLine, ScaleAndFullScreen) {
    EXPECT_EQ(parse_command_line({}).scale, std::nullopt);
    EXPECT_FALSE(parse_command_line({}).fullscreen);
    EXPECT_EQ(parse_command_line({"--scale", "1"}).scale, 1);
    EXPECT_EQ(parse_command_line({"--scale", "3", "--fullscreen"}).scale, 3);
    EXPECT_TRUE(parse_command_line({"--scale", "3", "--fullscreen"}).fullscreen);
    EXPECT_EQ(parse_command_line({"--scale=8"}).scale, 8);
    EXPECT_EQ(parse_command_line({"--scale", "2", "--scale", "5"}).scale, 5);
    // Every value that is no whole number from 1 to 8 gets the same line.
    for (const std::string bad : {"0", "9", "x", "", "-1", "+2", "2.0", "3x",
                                  "99999999999999999999", "--fullscreen", " 2"}) {
        const CommandLine line = parse_command_line({"--scale", bad});
        EXPECT_EQ(line.action, Action::error) << "[" << bad << "]";
        EXPECT_EQ(line.error, "invalid scale '" + bad +
                                  "': give a whole number from 1 to 8 (tessarin --help lists "
                                  "the options)")
            << "[" << bad << "]";
    }
}

TEST(CommandLine, LookSwitchesAreOffUnlessGiven) {
    EXPECT_FALSE(parse_command_line({}).clear_stones);
    EXPECT_FALSE(parse_command_line({}).still_pointer);
    const CommandLine clear = parse_command_line({"--clear-stones"});
    EXPECT_TRUE(clear.clear_stones);
    EXPECT_FALSE(clear.still_pointer);
    const CommandLine still = parse_command_line({"--still-pointer", "--scale", "2"});
    EXPECT_FALSE(still.clear_stones);
    EXPECT_TRUE(still.still_pointer);
    EXPECT_EQ(still.scale, 2);
}

TEST(CommandLine, OpponentForTheWholeRun) {
    using rules::OpponentKind;
    EXPECT_EQ(parse_command_line({}).opponent, OpponentKind::greedy);
    EXPECT_EQ(parse_command_line({"--opponent", "greedy"}).opponent, OpponentKind::greedy);
    EXPECT_EQ(parse_command_line({"--opponent", "strong"}).opponent, OpponentKind::strong);
    EXPECT_EQ(parse_command_line({"--opponent=series"}).opponent, OpponentKind::series);
    EXPECT_EQ(parse_command_line({"--opponent", "strong", "--opponent", "series"}).opponent,
              OpponentKind::series);
    // Anything else names the three choices, the option's value taken as it stands.
    for (const std::string bad : {"", "Strong", "hard", "strong ", "--fullscreen", "2"}) {
        const CommandLine line = parse_command_line({"--opponent", bad});
        EXPECT_EQ(line.action, Action::error) << "[" << bad << "]";
        EXPECT_EQ(line.error, "unknown opponent '" + bad +
                                  "': choose greedy, strong or series (tessarin --help lists "
                                  "the options)")
            << "[" << bad << "]";
    }
    EXPECT_EQ(parse_command_line({"--opponent=best"}).error,
              "unknown opponent 'best': choose greedy, strong or series (tessarin --help lists "
              "the options)");
}

} // namespace
} // namespace tessarin::app

namespace tessarin::app {
namespace {

TEST(CommandLine, OnlinePlayAsksForARoomOrJoinsOne) {
    using Kind = OnlineRequest::Kind;
    const std::string link = "http://127.0.0.1:8700/#join=AbCdEfGhIjKlMnOpQrStUv";
    const std::string secure_link = "https://play.example.org/#join=AbCdEfGhIjKlMnOpQrStUv";
    struct Case {
        std::vector<std::string> args;
        Kind kind;
        std::string server;
        std::string invite;
    };
    const Case cases[] = {
        {{"--online"}, Kind::create, "127.0.0.1:8625", ""},
        {{"--online", "127.0.0.1:9000"}, Kind::create, "127.0.0.1:9000", ""},
        {{"--online=[::1]:9000"}, Kind::create, "[::1]:9000", ""},
        {{"--online", "localhost:9000"}, Kind::create, "localhost:9000", ""},
        {{"--online", "wss://play.example.org"}, Kind::create, "wss://play.example.org:443", ""},
        {{"--online", "wss://play.example.org:8443/"},
         Kind::create,
         "wss://play.example.org:8443",
         ""},
        {{"--online", "ws://127.0.0.1"}, Kind::create, "127.0.0.1:80", ""},
        {{"--online", "--scale", "2"}, Kind::create, "127.0.0.1:8625", ""},
        {{"--join", link}, Kind::join, "127.0.0.1:8700", link},
        {{"--join", secure_link}, Kind::join, "wss://play.example.org:443", secure_link},
        {{"--join", "https://[::1]:8443/#join=AbCdEfGhIjKlMnOpQrStUv"},
         Kind::join,
         "wss://[::1]:8443",
         "https://[::1]:8443/#join=AbCdEfGhIjKlMnOpQrStUv"},
        {{"--join", "http://play.example.org/#join=AbCdEfGhIjKlMnOpQrStUv"},
         Kind::join,
         "play.example.org:80",
         "http://play.example.org/#join=AbCdEfGhIjKlMnOpQrStUv"},
        {{"--join=abc234"}, Kind::join, "127.0.0.1:8625", "abc234"},
        {{"--join", "ABC234", "--online", "127.0.0.1:9000"},
         Kind::join,
         "127.0.0.1:9000",
         "ABC234"},
        {{"--online", "127.0.0.1:9000", "--join", "ABC234"},
         Kind::join,
         "127.0.0.1:9000",
         "ABC234"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse_command_line(c.args);
        ASSERT_EQ(line.action, Action::play) << c.args[0] << ": " << line.error;
        ASSERT_TRUE(line.online) << c.args[0];
        EXPECT_EQ(line.online->kind, c.kind) << c.args[0];
        EXPECT_EQ(line.online->server, c.server) << c.args[0];
        EXPECT_EQ(line.online->invite, c.invite) << c.args[0];
    }
    EXPECT_FALSE(parse_command_line({"--scale", "2"}).online);
}

TEST(CommandLine, BadOnlineValuesGetOneLineSayingWhatToGive) {
    const std::string hint = " (tessarin --help lists the options)";
    const std::string server_words =
        "': give HOST:PORT, like 127.0.0.1:8625, or wss://HOST[:PORT] for a server behind TLS" +
        hint;
    const std::string invite_words = "': give the link you were sent (https://HOST/#join=... or "
                                     "http://HOST:PORT/#join=...) or the six-character code" +
                                     hint;
    const std::vector<Fall> cases = {
        {{"--online", "localhost"}, Action::error, "invalid server 'localhost" + server_words},
        {{"--online", "wss://"}, Action::error, "invalid server 'wss://" + server_words},
        {{"--online", "wss://play.example.org:0"},
         Action::error,
         "invalid server 'wss://play.example.org:0" + server_words},
        {{"--online", "wss://play.example.org/room"},
         Action::error,
         "invalid server 'wss://play.example.org/room" + server_words},
        {{"--online", "https://play.example.org"},
         Action::error,
         "invalid server 'https://play.example.org" + server_words},
        {{"--online", "play..example.org:80"},
         Action::error,
         "invalid server 'play..example.org:80" + server_words},
        {{"--online", "127.0.0.1"}, Action::error, "invalid server '127.0.0.1" + server_words},
        {{"--online", "127.0.0.1:0"}, Action::error, "invalid server '127.0.0.1:0" + server_words},
        {{"--online", "127.0.0.1:65536"},
         Action::error,
         "invalid server '127.0.0.1:65536" + server_words},
        {{"--online", "256.0.0.1:80"},
         Action::error,
         "invalid server '256.0.0.1:80" + server_words},
        {{"--online=1.2.3:80"}, Action::error, "invalid server '1.2.3:80" + server_words},
        {{"--join"},
         Action::error,
         "option '--join' needs the link you were sent or the code" + hint},
        {{"--join", "ABC23"}, Action::error, "invalid invite 'ABC23" + invite_words},
        {{"--join", "ABC230"}, Action::error, "invalid invite 'ABC230" + invite_words},
        {{"--join", "http://127.0.0.1:8625/#join=short"},
         Action::error,
         "invalid invite 'http://127.0.0.1:8625/#join=short" + invite_words},
        {{"--join", "http://127.0.0.1:8625/"},
         Action::error,
         "invalid invite 'http://127.0.0.1:8625/" + invite_words},
        {{"--join", "https://user@example.org/#join=AbCdEfGhIjKlMnOpQrStUv"},
         Action::error,
         "invalid invite 'https://user@example.org/#join=AbCdEfGhIjKlMnOpQrStUv" + invite_words},
        {{"--join", "ftp://example.org/#join=AbCdEfGhIjKlMnOpQrStUv"},
         Action::error,
         "invalid invite 'ftp://example.org/#join=AbCdEfGhIjKlMnOpQrStUv" + invite_words},
        {{"--join", "http://127.0.0.1:8625/#join=AbCdEfGhIjKlMnOpQr$tUv"},
         Action::error,
         "invalid invite 'http://127.0.0.1:8625/#join=AbCdEfGhIjKlMnOpQr$tUv" + invite_words},
        {{"--online", "127.0.0.1:9000", "--join",
          "http://127.0.0.1:8625/#join=AbCdEfGhIjKlMnOpQrStUv"},
         Action::error,
         "a link names its server: give '--online SERVER' only with a code" + hint},
    };
    for (const Fall& f : cases) {
        const CommandLine line = parse_command_line(f.args);
        EXPECT_EQ(line.action, f.action) << f.args.back();
        EXPECT_EQ(line.error, f.error) << f.args.back();
    }
}

// Servers by name or address, plain or behind TLS, as --online and the browser's page give
// them; and the links made for them, which read back to the same server.
TEST(OnlineAddress, ServersAndTheirInviteLinks) {
    struct Case {
        std::string text;
        std::optional<ServerAddress> server;
    };
    const Case servers[] = {
        {"127.0.0.1:8625", ServerAddress{"127.0.0.1", 8625, false}},
        {"[::1]:80", ServerAddress{"::1", 80, false}},
        {"play.example.org:443", ServerAddress{"play.example.org", 443, false}},
        {"localhost:8080", ServerAddress{"localhost", 8080, false}},
        {"ws://localhost", ServerAddress{"localhost", 80, false}},
        {"wss://localhost", ServerAddress{"localhost", 443, true}},
        {"wss://localhost:8443/", ServerAddress{"localhost", 8443, true}},
        {"wss://[::1]", ServerAddress{"::1", 443, true}},
        {"wss://203.0.113.9:9000", ServerAddress{"203.0.113.9", 9000, true}},
        {"play.example.org", std::nullopt},
        {"play.example.org:0", std::nullopt},
        {"play.example.org:65536", std::nullopt},
        {":8625", std::nullopt},
        {"play..example.org:80", std::nullopt},
        {"-play.example.org:80", std::nullopt},
        {"play example.org:80", std::nullopt},
        {"play.example.org/x:80", std::nullopt},
        {"user@play.example.org:80", std::nullopt},
        {"1.2.3:80", std::nullopt},
        {"wss://", std::nullopt},
        {"wss://localhost:", std::nullopt},
        {"wss://localhost//", std::nullopt},
        {"wss://[::1", std::nullopt},
        {"localhost:8080/", std::nullopt},
    };
    for (const Case& c : servers) {
        EXPECT_EQ(parse_server(c.text), c.server) << c.text;
        if (c.server) {
            EXPECT_EQ(parse_server(c.server->text()), c.server) << c.server->text();
        }
    }

    const std::string token = "AbCdEfGhIjKlMnOpQrStUv";
    const struct {
        ServerAddress server;
        std::string link;
    } links[] = {
        {{"127.0.0.1", 8625, false}, "http://127.0.0.1:8625/#join=" + token},
        {{"play.example.org", 80, false}, "http://play.example.org/#join=" + token},
        {{"play.example.org", 443, true}, "https://play.example.org/#join=" + token},
        {{"play.example.org", 8443, true}, "https://play.example.org:8443/#join=" + token},
        {{"::1", 443, true}, "https://[::1]/#join=" + token},
    };
    for (const auto& l : links) {
        EXPECT_EQ(invite_link(l.server, token), l.link);
        EXPECT_EQ(parse_invite(l.link), (Invite{l.server, token, {}})) << l.link;
    }
}

// A short code as players read it aloud or type it: either case, grouped by spaces or dashes;
// anything else is no code.
TEST(OnlineAddress, CodesAsPlayersTypeThem) {
    const struct {
        std::string text;
        std::optional<std::string> code;
    } codes[] = {
        {"K7P2QX", "K7P2QX"},      {"k7p2qx", "K7P2QX"},      {"k7p-2qx", "K7P2QX"},
        {" K7P 2QX ", "K7P2QX"},   {"K-7-P 2-Q-X", "K7P2QX"}, {"K7P2Q", std::nullopt},
        {"K7P2QXA", std::nullopt}, {"K7P2QI", std::nullopt},  {"K7P2Q0", std::nullopt},
        {"K7P_2QX", std::nullopt}, {"", std::nullopt},        {" - ", std::nullopt},
    };
    for (const auto& c : codes) {
        const auto invite = parse_invite(c.text);
        EXPECT_EQ(invite ? std::optional(invite->code) : std::nullopt, c.code) << c.text;
        if (invite) {
            EXPECT_TRUE(invite->token.empty() && !invite->server) << c.text;
        }
    }
}

} // namespace
} // namespace tessarin::app
