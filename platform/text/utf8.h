#pragma once

// UTF-8 helpers for text that comes from users, files or the clipboard.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessarin::platform::utf8 {

// Length in bytes of the well-formed sequence at text[pos], or 0 when it is not one
// (bad lead byte, missing or bad continuation, overlong form, surrogate, beyond U+10FFFF).
std::size_t sequence_length(std::string_view text, std::size_t pos);

bool is_valid(std::string_view text);

// The text with every ill-formed byte replaced by U+FFFD and every NUL byte too (SDL's text
// calls take C strings and would stop there).
std::string sanitize(std::string_view text);

// Byte offset of the next or previous character boundary in well-formed text; clamps at the ends.
std::size_t next_boundary(std::string_view text, std::size_t pos);
std::size_t previous_boundary(std::string_view text, std::size_t pos);

// Byte offset after the first `count` characters (the whole length when there are fewer).
std::size_t offset_after(std::string_view text, std::size_t count);

std::size_t count_characters(std::string_view text);

// The code point of the well-formed sequence at text[pos] (U+FFFD for an ill-formed one).
char32_t decode(std::string_view text, std::size_t pos);

} // namespace tessarin::platform::utf8
