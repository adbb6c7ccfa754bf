#include "platform/text/font_face_list_web.h"

#include "platform/system/file_text.h"

#include <algorithm>
#include <cstdint>

namespace tessarin::platform {

namespace {

bool read_hex(std::string_view text, char32_t& value) {
    if (text.empty() || text.size() > 6) {
        return false;
    }
    std::uint32_t result = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            return false;
        }
        result = result * 16 + static_cast<std::uint32_t>(digit);
    }
    value = result;
    return result <= 0x10FFFF;
}

// "20-7e" or "a0".
bool read_range(std::string_view text, std::pair<char32_t, char32_t>& range) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        const bool read = read_hex(text, range.first);
        range.second = range.first;
        return read;
    }
    return read_hex(text.substr(0, dash), range.first) &&
           read_hex(text.substr(dash + 1), range.second) && range.first <= range.second;
}

bool read_face(std::string_view line, ListedFace& face) {
    const std::vector<std::string_view> words = words_of(line);
    if (words.size() < 3) {
        return false;
    }
    const std::optional<int> index = parse_number<int>(words[1]);
    const std::optional<int> bold = parse_number<int>(words[2]);
    if (!index || !bold || *index < 0 || (*bold != 0 && *bold != 1)) {
        return false;
    }
    face.index = *index;
    face.file = words[0];
    if (face.file.find_first_of("/\\") != std::string::npos || face.file == "." ||
        face.file == "..") {
        return false;
    }
    face.bold = *bold == 1;
    for (std::size_t i = 3; i < words.size(); ++i) {
        const std::string_view word = words[i];
        std::pair<char32_t, char32_t> range;
        if (!read_range(word, range) ||
            (!face.ranges.empty() && range.first <= face.ranges.back().second)) {
            return false;
        }
        face.ranges.push_back(range);
    }
    return true;
}

} // namespace

bool ListedFace::has(char32_t character) const {
    // The first range that ends at or after the character.
    const auto range = std::lower_bound(
        ranges.begin(), ranges.end(), character,
        [](const std::pair<char32_t, char32_t>& r, char32_t c) { return r.second < c; });
    return range != ranges.end() && range->first <= character;
}

std::vector<ListedFace> parse_face_list(std::string_view text) {
    std::vector<ListedFace> faces;
    for (const std::string_view line : lines_of(text)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        ListedFace face;
        if (read_face(line, face)) {
            faces.push_back(std::move(face));
        }
    }
    return faces;
}

std::vector<const ListedFace*> faces_with(const std::vector<ListedFace>& faces, char32_t character,
                                          bool bold, std::size_t most) {
    std::vector<const ListedFace*> found;
    for (const bool wanted_weight : {true, false}) {
        for (const ListedFace& face : faces) {
            if (found.size() < most && (face.bold == bold) == wanted_weight &&
                face.has(character)) {
                found.push_back(&face);
            }
        }
    }
    return found;
}

} // namespace tessarin::platform
