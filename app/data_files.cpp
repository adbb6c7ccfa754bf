#include "app/data_files.h"

#include "platform/system/page_addresses.h"
#include "platform/system/utf8_path.h"

#include <SDL.h>
#include <cctype>
#include <stdexcept>

namespace tessarin::app {

namespace fs = std::filesystem;

std::vector<fs::path> data_candidates() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) {
        return {};
    }
    const fs::path bin = platform::path_of_utf8(base);
    SDL_free(base);
    // The program the build made reads the build's data; an installed one only its own, even
    // while the build tree it came from still exists.
    std::error_code ec;
    if (fs::equivalent(bin, TESSARIN_BUILD_BIN_DIR, ec)) {
        return {fs::path(TESSARIN_BUILD_DATA_DIR)};
    }
    return {(bin / TESSARIN_DATA_FROM_BIN).lexically_normal()};
}

fs::path find_data_dir(const std::vector<fs::path>& candidates) {
    std::string looked;
    for (const auto& dir : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(dir / "pictures" / "pictures.txt", ec)) {
            return dir;
        }
        looked += looked.empty() ? "" : ", ";
        looked += platform::utf8_of(dir / "pictures" / "pictures.txt");
    }
    if (looked.empty()) {
        throw std::runtime_error("picture set not found (the program's own folder is unknown)");
    }
    throw std::runtime_error("picture set not found (looked for " + looked + ")");
}

std::string file_url(const fs::path& absolute) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    const std::u8string generic = absolute.generic_u8string();
    std::string text(generic.begin(), generic.end());
    // A drive stays as it is: file:///C:/Games/...
    if (const std::string drive = platform::utf8_of(absolute.root_name()); !drive.empty()) {
        out += "/" + drive;
        text.erase(0, drive.size());
    }
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string home_page_address(const std::string& setting, const fs::path& data_dir) {
    if (setting.empty()) {
        return {};
    }
    const auto colon = setting.find(':');
    const bool has_scheme =
        colon != std::string::npos && colon > 0 &&
        std::isalpha(static_cast<unsigned char>(setting[0])) &&
        setting.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") == colon;
    if (has_scheme || platform::own_pages_are_on_the_site()) {
        return setting;
    }
    return file_url(fs::absolute(data_dir / setting).lexically_normal());
}

} // namespace tessarin::app
