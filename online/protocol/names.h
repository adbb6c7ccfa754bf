#pragma once

// What a player's name may be online: well-formed UTF-8 of 1 to kMaxNameCharacters characters,
// without control characters (C0, DEL, C1). Longer names would not fit the game screen's name
// label, nor two of them and the board in one message. That much the protocol itself checks
// (valid_name); a seat's name is also refused (name_problem) when it could pass for someone
// else or for nobody: it holds a bidirectional control (embeddings, overrides, isolates and
// the direction marks, which reorder the text shown around them), it shows nothing (only
// blanks, zero-width and other format characters), or it reads as the other seat's default
// name. Names in every script, emoji among them, are taken.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessarin::online {

inline constexpr std::size_t kMaxNameCharacters = 32;

// The names a seat has until its player sends one.
std::string default_name(int player);

bool valid_utf8(std::string_view text);
bool valid_name(std::string_view name);

enum class NameProblem { none, length, control, direction, invisible, other_default };

// What is wrong with `name` as seat `player`'s name (1 or 2; 0 leaves out the check against
// the other seat's default name).
NameProblem name_problem(std::string_view name, int player);
// The reason shown to the player: one sentence; empty for none.
std::string name_problem_text(NameProblem problem);

} // namespace tessarin::online
