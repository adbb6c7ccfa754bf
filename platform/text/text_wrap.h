#pragma once

// Breaks a text into lines that fit a width, by the width a font gives each piece of text.
// Pure: the measuring is passed in, so the rules can be tried without a font.

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::platform {

// The width in pixels of a piece of text (for example Font::text_width).
using TextWidth = std::function<int(std::string_view)>;

struct WrappedText {
    std::vector<std::string> lines;
    bool truncated = false; // more text followed the last line, which max_lines left out
};

// Breaks well-formed UTF-8 text into lines no wider than `max_width`:
// - a newline ("\n", "\r\n" or "\r") always starts a new line, an empty one between two
//   newlines stays as an empty line; whitespace at the very start and end is dropped;
// - words (separated by spaces or tabs, runs counting as one space) fill each line greedily;
// - a word wider than a whole line is broken between characters, as many on each line as fit
//   (at least one, so a very narrow width still makes progress).
// Empty text gives no lines. At most `max_lines` lines are made.
WrappedText wrap_text(std::string_view text, int max_width, const TextWidth& width_of,
                      std::size_t max_lines = std::numeric_limits<std::size_t>::max());

} // namespace tessarin::platform
