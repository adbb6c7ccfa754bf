/*
 * Turns a KeptSeat into text, a fixed first line and then key=value lines, and reads such text
 * back. The writer checks nothing; the reader is the strict side and gives no seat at all rather
 * than part of one. It splits the lines first and judges the values together at the end.
 */
#include "online/client/kept_seat.h"

#include "online/protocol/codec.h"
#include "online/protocol/names.h"

namespace tessarin::online {

namespace {

constexpr std::string_view kFirstLine = "tessarin-seat 1";

} // namespace

std::string kept_seat_text(const KeptSeat& seat) {
    std::string text(kFirstLine);
    const auto field = [&text](std::string_view key, std::string_view value) {
        text.append("\n").append(key).append("=").append(value);
    };
    field("server", seat.server);
    field("room", seat.room);
    field("code", seat.code);
    field("player", std::to_string(seat.player));
    field("resume", seat.resume);
    field("name", seat.name);
    text += '\n';
    return text;
}

std::optional<KeptSeat> read_kept_seat(std::string_view text) {
    KeptSeat seat;
    bool first = true;
    bool player = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline counts too: end is npos then, and the empty rest ends the
        // loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (first) {
            if (line != kFirstLine) {
                return std::nullopt;
            }
            first = false;
            continue;
        }
        // The first '=' parts the line, so name=a=b gives the value a=b.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view key = line.substr(0, eq);
        const std::string value(line.substr(eq + 1));
        if (key == "server") {
            seat.server = value;
        } else if (key == "room") {
            seat.room = value;
        } else if (key == "code") {
            seat.code = value;
        } else if (key == "player") {
            // player=2 gives 2; player=3 gives 0 and clears the flag, which refuses the text
            // below.
            player = value == "1" || value == "2";
            seat.player = player ? value[0] - '0' : 0;
        } else if (key == "resume") {
            seat.resume = value;
        } else if (key == "name") {
            seat.name = value;
        } else {
            return std::nullopt;
        }
    }
    // first is still set when the text was empty. Code and name may be empty.
    if (first || !player || !valid_token(seat.room) || !valid_token(seat.resume) ||
        (!seat.code.empty() && !valid_code(seat.code)) ||
        (!seat.name.empty() && !valid_name(seat.name)) || !valid_utf8(seat.server)) {
        return std::nullopt;
    }
    return seat;
}

} // namespace tessarin::online
