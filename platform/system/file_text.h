#pragma once

// A whole file read at once, the words of a line and the numbers among them: through SDL (which
// takes UTF-8 paths on every system) rather than the C++ streams, whose locale machinery would
// otherwise be a large part of the browser's download.

#include "platform/system/utf8_path.h"

#include <SDL.h>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::platform {

// The file's bytes; nullopt when it cannot be read.
inline std::optional<std::string> read_file_text(const std::filesystem::path& file) {
    std::size_t size = 0;
    void* data = SDL_LoadFile(utf8_of(file).c_str(), &size);
    if (data == nullptr) {
        return std::nullopt;
    }
    std::string text(static_cast<const char*>(data), size);
    SDL_free(data);
    return text;
}

// The text's lines, without their line breaks ("\n", or "\r\n" with keep_cr false).
inline std::vector<std::string_view> lines_of(std::string_view text, bool keep_cr = true) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!keep_cr && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The words of a line, split at spaces, tabs and the other white-space characters.
inline std::vector<std::string_view> words_of(std::string_view line) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    std::vector<std::string_view> words;
    std::size_t start = line.find_first_not_of(blanks);
    while (start != std::string_view::npos) {
        const std::size_t end = line.find_first_of(blanks, start);
        words.push_back(line.substr(start, end - start));
        start = end == std::string_view::npos ? end : line.find_first_not_of(blanks, end);
    }
    return words;
}

// The whole word as a decimal number; nullopt for anything else (an empty word among them).
template <class Int>
std::optional<Int> parse_number(std::string_view word) {
    Int value{};
    const char* end = word.data() + word.size();
    const auto [ptr, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace tessarin::platform
