#include "server/static_files.h"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>
#include <utility>

namespace tessarin::server {

namespace fs = std::filesystem;

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::string> percent_decoded(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '%') {
            const int high = i + 2 < path.size() ? hex_value(path[i + 1]) : -1;
            const int low = i + 2 < path.size() ? hex_value(path[i + 2]) : -1;
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7F) {
            return std::nullopt;
        }
        out += c;
    }
    return out;
}

bool inside(const fs::path& folder, const fs::path& file) {
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return end == folder.end();
}

} // namespace

std::optional<fs::path> site_file(const fs::path& site, std::string_view target) {
    target = target.substr(0, std::min(target.find('?'), target.size()));
    if (target.empty() || target.front() != '/') {
        return std::nullopt;
    }
    const auto decoded = percent_decoded(target);
    if (!decoded) {
        return std::nullopt;
    }
    fs::path relative;
    std::string_view rest = std::string_view(*decoded).substr(1);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('/'), rest.size());
        const std::string_view part = rest.substr(0, end);
        if (part.empty() || part == "." || part == "..") {
            return std::nullopt;
        }
        relative /= std::string(part);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    if (decoded->back() == '/') {
        relative /= "index.html";
    }
    std::error_code error;
    const fs::path root = fs::canonical(site, error);
    if (error) {
        return std::nullopt;
    }
    const fs::path file = fs::canonical(root / relative, error);
    if (error || !inside(root, file) || !fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    return file;
}

std::string_view content_type(const fs::path& file) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".bmp", "image/bmp"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".webmanifest", "application/manifest+json"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff2", "font/woff2"},
        {".data", "application/octet-stream"},
    }};
    const std::string extension = file.extension().string();
    for (const auto& [ext, type] : types) {
        if (ext == extension) {
            return type;
        }
    }
    return "application/octet-stream";
}

} // namespace tessarin::server
