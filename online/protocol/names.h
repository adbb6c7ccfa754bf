#pragma once

// What a player's name may be online: well-formed UTF-8 of 1 to kMaxNameCharacters characters,
// without control characters (C0, DEL, C1). Longer names would not fit the game screen's name
// label, nor two of them and the board in one message.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessarin::online {

inline constexpr std::size_t kMaxNameCharacters = 32;

// The names a seat has until its player sends one.
std::string default_name(int player);

bool valid_utf8(std::string_view text);
bool valid_name(std::string_view name);

} // namespace tessarin::online
