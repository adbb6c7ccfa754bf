#pragma once

// Paths to and from the UTF-8 text SDL and SDL_ttf take. On Linux a path's bytes pass through
// unchanged; on Windows the path's wide characters are converted.

#include <filesystem>
#include <string>
#include <string_view>

namespace tessarin::platform {

inline std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

inline std::filesystem::path path_of_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace tessarin::platform
