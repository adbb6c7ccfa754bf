/*
 * Turns a request target into a file of the site and works out how to send it. The target is cut
 * at the query, percent-decoded, checked part by part, then resolved on disk and tested to lie
 * below the site folder. The resulting path is what site_body expects, which weighs the
 * Accept-Encoding header and file times to pick a copy, and content_type, which needs the original
 * name. File lookups are not cached, so a changed site shows at the next call.
 */
#include "server/static_files.h"

#include <algorithm>
#include <array>
#include <cctype>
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
            // Both digits must lie within the text: a final %41 passes, since i + 2 is its last
            // index, while a final %4 refuses the whole path.
            const int high = i + 2 < path.size() ? hex_value(path[i + 1]) : -1;
            const int low = i + 2 < path.size() ? hex_value(path[i + 2]) : -1;
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, so %00 and %5C are refused like the raw characters. The cast
        // keeps bytes from 0x80 up, as in UTF-8 names, from turning negative and falling below
        // 0x20.
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7F) {
            return std::nullopt;
        }
        out += c;
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool same_letters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The weight of one coding's entry ("gzip;q=0.5"): 1 without a q, 0 for q=0 or q=0.000 and for
// a weight that is not a number.
bool weighted_above_zero(std::string_view parameters) {
    while (!parameters.empty()) {
        const std::size_t end = std::min(parameters.find(';'), parameters.size());
        const std::string_view parameter = trimmed(parameters.substr(0, end));
        parameters.remove_prefix(std::min(end + 1, parameters.size()));
        if (parameter.size() < 2 || !same_letters(parameter.substr(0, 2), "q=")) {
            continue;
        }
        const std::string_view weight = trimmed(parameter.substr(2));
        if (weight.empty() || (weight.front() != '0' && weight.front() != '1')) {
            return false;
        }
        // A character other than 0 and the point makes the weight count: 0.5 has its 5 and 1.0 its
        // 1, while 0.000 has none.
        return weight.find_first_not_of("0.") != std::string_view::npos;
    }
    return true;
}

} // namespace

bool accepts_coding(std::string_view accept_encoding, std::string_view wanted) {
    const bool gzip = same_letters(wanted, "gzip");
    std::optional<bool> named;
    bool any = false;
    while (!accept_encoding.empty()) {
        const std::size_t end = std::min(accept_encoding.find(','), accept_encoding.size());
        const std::string_view entry = accept_encoding.substr(0, end);
        accept_encoding.remove_prefix(std::min(end + 1, accept_encoding.size()));
        const std::size_t semicolon = std::min(entry.find(';'), entry.size());
        const std::string_view coding = trimmed(entry.substr(0, semicolon));
        const bool taken = weighted_above_zero(entry.substr(semicolon));
        if (same_letters(coding, wanted) || (gzip && same_letters(coding, "x-gzip"))) {
            // One accepted entry under either name outweighs a refusal: "gzip;q=0, x-gzip" gives
            // true.
            named = named.value_or(false) || taken;
        } else if (coding == "*") {
            any = taken;
        }
    }
    // A coding named with q=0 holds false rather than nothing, so * cannot bring it back: "br;q=0,
    // *" refuses br but takes gzip.
    return named.value_or(any);
}

SiteBody site_body(const fs::path& file, std::string_view accept_encoding) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> copies{{
        {"br", ".br"},
        {"gzip", ".gz"},
    }};
    for (const auto& [coding, suffix] : copies) {
        if (!accepts_coding(accept_encoding, coding)) {
            continue;
        }
        std::error_code error;
        fs::path copy = file;
        // += extends the name itself, app.js to app.js.br, where /= would look for an entry inside
        // app.js.
        copy += std::string(suffix);
        if (fs::is_regular_file(copy, error) &&
            fs::last_write_time(copy, error) >= fs::last_write_time(file, error) && !error) {
            return {copy, coding};
        }
    }
    return {file, {}};
}

namespace {

bool inside(const fs::path& folder, const fs::path& file) {
    // Compares whole path components, so /srv/site does not hold /srv/site2/a, as a plain string
    // prefix would claim. Both paths must already be canonical, or .. and links would defeat the
    // comparison.
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return end == folder.end();
}

} // namespace

std::optional<fs::path> site_file(const fs::path& site, std::string_view target) {
    target = target.substr(0, std::min(target.find('?'), target.size()));
    if (target.empty() || target.front() != '/') {
        return std::nullopt;
    }
    // Decoding comes before the split so that %2e%2e and %2F meet the same checks as .. and / do.
    // It happens once: %252e stays the literal name %2e.
    const auto decoded = percent_decoded(target);
    if (!decoded) {
        return std::nullopt;
    }
    fs::path relative;
    std::string_view rest = std::string_view(*decoded).substr(1);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('/'), rest.size());
        const std::string_view part = rest.substr(0, end);
        // An empty part means a doubled slash, as in /a//b. A single trailing slash leaves rest
        // empty and ends the loop, so /docs/ still reaches the index.html step.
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
    // canonical fails for a missing file and follows links, so the test below sees the real
    // location: a link that leads out of the site is refused.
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
    // Only the last extension counts, and its case matters: app.js.gz gives .gz and PAGE.HTML
    // gives .HTML, both unknown here. Pass the path from site_file, not the compressed copy.
    const std::string extension = file.extension().string();
    for (const auto& [ext, type] : types) {
        if (ext == extension) {
            return type;
        }
    }
    return "application/octet-stream";
}

} // namespace tessarin::server
