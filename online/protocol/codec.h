#pragma once

// The messages as text: a kind, then its fields in a fixed order, each " key=value":
//
//   hello v=1                      create                     join token=<room token>
//   join code=<short code>         resume token=<token>       name n=<name>
//   move n=<number> m=L|R|U|D|T    sync                       leave
//   ping t=<stamp>                 pong t=<stamp>
//   seat p=<1|2> room=<token> code=<code or empty> resume=<token>
//   names a=<name 1> b=<name 2>
//   state n= b=<64 cells> c= r= t= p1= p2= lv= sp= gw= vl=
//   delta n= m= c= r= t= p1= p2= d=<16 hex digits>
//   refused n= why=not-playing|turn|line|stale|pace|rules
//   room s=waiting|playing|away|closed who=<0|1|2> why=none|left|timeout|shutdown
//   error why=version|no-room|room-full|throttled|order|busy v=<server's version>
//
// Parsing is strict: one space between fields, no other keys, numbers in plain decimal
// within their field's range, names percent-encoded (only space, '%' and bytes below 0x20 or
// 0x7F, as %XX in capitals) and valid (names.h), so every accepted text is exactly what
// encode() makes of its message.

#include "online/protocol/messages.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessarin::online {

enum class DecodeError { none, too_big, not_utf8, malformed, unknown_kind };

struct Decoded {
    std::optional<Message> message;
    DecodeError error = DecodeError::none;
};

std::string encode(const Message& message);
Decoded decode(std::string_view text);

// The word a refusal's reason is written as ("stale", "not-playing", ...).
std::string_view refusal_text(Refusal why);

// Tokens are 16 to 64 characters of the URL-safe base64 alphabet.
bool valid_token(std::string_view token);
// Short codes: kCodeLength characters of kCodeAlphabet (no 0/O, 1/I).
inline constexpr std::size_t kCodeLength = 6;
inline constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
bool valid_code(std::string_view code);

} // namespace tessarin::online
