#pragma once

// A simple bidirectional rule for one line of text: runs of right-to-left letters (Arabic,
// Hebrew and their neighbours), with the spaces and punctuation between them, show right to
// left inside a left-to-right line. Digits count as left-to-right. The text itself stays in
// the order it was typed.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tessarin::platform::bidi {

enum class Direction { left_to_right, right_to_left, neutral };

Direction direction_of(char32_t character);

// The four-letter script tag for a right-to-left character ("Arab", "Hebr", ...), for the
// shaper; "Zzzz" (unknown) for anything else.
const char* script_of(char32_t character);

// For each character of the sequence, whether it shows right to left: the right-to-left
// letters, and the neutral characters that lie between two of them.
std::vector<bool> right_to_left_levels(const std::vector<Direction>& directions);

} // namespace tessarin::platform::bidi
