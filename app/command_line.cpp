#include "app/command_line.h"

#include "online_screens/online_address.h"

#include <cstddef>

namespace tessarin::app {

namespace {

const std::string kHint = " (tessarin --help lists the options)";

// A whole number from kMinScale to kMaxScale, written in plain digits.
std::optional<int> scale_of(const std::string& text) {
    if (text.empty() || text.size() > 2) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < kMinScale || value > kMaxScale) {
        return std::nullopt;
    }
    return value;
}

// The computers --opponent names.
struct OpponentName {
    const char* name;
    rules::OpponentKind kind;
};
constexpr OpponentName kOpponents[] = {
    {"greedy", rules::OpponentKind::greedy},
    {"strong", rules::OpponentKind::strong},
    {"series", rules::OpponentKind::series},
};
const std::string kOpponentChoices = "greedy, strong or series";

std::optional<rules::OpponentKind> opponent_of(const std::string& text) {
    for (const auto& o : kOpponents) {
        if (text == o.name) {
            return o.kind;
        }
    }
    return std::nullopt;
}

CommandLine error(std::string message) {
    CommandLine line;
    line.action = CommandLine::Action::error;
    line.error = std::move(message);
    return line;
}

std::string bad_scale(const std::string& value) {
    return "invalid scale '" + value + "': give a whole number from " + std::to_string(kMinScale) +
           " to " + std::to_string(kMaxScale) + kHint;
}

std::string bad_server(const std::string& value) {
    return "invalid server '" + value + "': give HOST:PORT, like " + std::string(kDefaultServer) +
           ", or wss://HOST[:PORT] for a server behind TLS" + kHint;
}

std::string bad_invite(const std::string& value) {
    return "invalid invite '" + value +
           "': give the link you were sent (https://HOST/#join=... or http://HOST:PORT/#join=...) "
           "or the six-character code" +
           kHint;
}

// The value of an option as the next argument or after '='; nullopt when none follows.
std::optional<std::string> value_of(const std::vector<std::string>& args, std::size_t& i,
                                    const std::string& name, bool optional_value) {
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    if (i + 1 < args.size() && (!optional_value || args[i + 1].rfind('-', 0) != 0)) {
        return args[++i];
    }
    return std::nullopt;
}

bool is_option(const std::string& arg, const std::string& name) {
    return arg == name || arg.rfind(name + "=", 0) == 0;
}

} // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine line;
    bool online = false;
    std::optional<std::string> server;
    std::optional<std::string> join;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            CommandLine help;
            help.action = CommandLine::Action::help;
            return help;
        }
        if (arg == "--version") {
            line.action = CommandLine::Action::version;
        } else if (arg == "--fullscreen") {
            line.fullscreen = true;
        } else if (arg == "--clear-stones") {
            line.clear_stones = true;
        } else if (arg == "--still-pointer") {
            line.still_pointer = true;
        } else if (arg == "--scale" || arg.rfind("--scale=", 0) == 0) {
            std::string value;
            if (arg == "--scale") {
                if (i + 1 >= args.size()) {
                    return error("option '--scale' needs a value, a whole number from " +
                                 std::to_string(kMinScale) + " to " + std::to_string(kMaxScale) +
                                 kHint);
                }
                value = args[++i];
            } else {
                value = arg.substr(8);
            }
            line.scale = scale_of(value);
            if (!line.scale) {
                return error(bad_scale(value));
            }
        } else if (arg == "--opponent" || arg.rfind("--opponent=", 0) == 0) {
            std::string value;
            if (arg == "--opponent") {
                if (i + 1 >= args.size()) {
                    return error("option '--opponent' needs a value: " + kOpponentChoices + kHint);
                }
                value = args[++i];
            } else {
                value = arg.substr(11);
            }
            const auto kind = opponent_of(value);
            if (!kind) {
                return error("unknown opponent '" + value + "': choose " + kOpponentChoices +
                             kHint);
            }
            line.opponent = *kind;
        } else if (is_option(arg, "--online")) {
            online = true;
            server = value_of(args, i, "--online", true);
            if (server) {
                const auto address = parse_server(*server);
                if (!address) {
                    return error(bad_server(*server));
                }
                server = address->text(); // written one way: ws://HOST:80 as HOST:80
            }
        } else if (is_option(arg, "--join")) {
            join = value_of(args, i, "--join", false);
            if (!join) {
                return error("option '--join' needs the link you were sent or the code" + kHint);
            }
            if (!parse_invite(*join)) {
                return error(bad_invite(*join));
            }
        } else {
            return error(
                (!arg.empty() && arg[0] == '-' ? "unknown option '" : "unexpected argument '") +
                arg + "'" + kHint);
        }
    }
    if (join) {
        const Invite invite = *parse_invite(*join);
        if (invite.server && server) {
            return error("a link names its server: give '--online SERVER' only with a code" +
                         kHint);
        }
        line.online = OnlineRequest{OnlineRequest::Kind::join,
                                    invite.server ? invite.server->text()
                                                  : server.value_or(std::string(kDefaultServer)),
                                    *join};
    } else if (online) {
        line.online = OnlineRequest{
            OnlineRequest::Kind::create, server.value_or(std::string(kDefaultServer)), {}};
    }
    return line;
}

std::string help_text() {
    return "Usage: tessarin [options]\n"
           "A board game for one or two players: start it without options to play.\n"
           "\n"
           "Options:\n"
           "  --scale N      show the windows N times as large, N from 1 to 8 (default: the\n"
           "                 largest that fits the screen)\n"
           "  --fullscreen   start full screen (F11 switches full screen on and off)\n"
           "  --clear-stones stones that show their sign by shape (a minus before the\n"
           "                 digits of a minus stone) and digits that stand out for every\n"
           "                 colour vision\n"
           "  --still-pointer\n"
           "                 the pointer's ring without the pulse\n"
           "  --opponent NAME\n"
           "                 the computer you play alone against: greedy (the default,\n"
           "                 takes the highest stone of its column), strong (looks far\n"
           "                 ahead) or series (greedy at level 1, stronger every level up)\n"
           "  --online [SERVER]\n"
           "                 play online with a friend on another machine: asks the\n"
           "                 tessarin-server at SERVER (HOST:PORT, default 127.0.0.1:8625,\n"
           "                 or wss://HOST[:PORT] for one behind TLS, port 443 by default)\n"
           "                 for a game and shows the invite (a link and a code) to send\n"
           "                 your friend\n"
           "  --join INVITE  join your friend's online game: INVITE is the link you were\n"
           "                 sent (https://HOST/#join=... or http://HOST:PORT/#join=...),\n"
           "                 or the six-character code, which asks the default server or\n"
           "                 the one of --online SERVER\n"
           "  --help, -h     show this text and end\n"
           "  --version      show the version and end\n";
}

std::string version_text() {
    return std::string("tessarin ") + TESSARIN_VERSION + "\n";
}

} // namespace tessarin::app
