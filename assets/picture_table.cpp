#include "assets/picture_table.h"

#include <charconv>
#include <stdexcept>

namespace tessarin::assets {
namespace {

std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = line.find(' ', start);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        fields.push_back(line.substr(start, stop - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return fields;
}

template <typename Number>
bool parse_number(std::string_view text, Number& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, value);
    return !text.empty() && result.ec == std::errc{} && result.ptr == last;
}

} // namespace

std::vector<PictureEntry> read_picture_table(std::istream& in) {
    std::vector<PictureEntry> entries;
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const auto fields = split_fields(line);
        PictureEntry entry;
        int transparent = -1;
        const bool ok =
            fields.size() == 6 && !fields[0].empty() && !fields[1].empty() &&
            parse_number(fields[2], entry.pattern_width) &&
            parse_number(fields[3], entry.pattern_height) && parse_number(fields[4], transparent) &&
            (transparent == 0 || transparent == 1) && parse_number(fields[5], entry.key) &&
            entry.pattern_width >= 0 && entry.pattern_height >= 0 && entry.key <= 0xFFFFFFu;
        if (!ok) {
            throw std::runtime_error("picture table line " + std::to_string(line_number) +
                                     " is not 'name file pattern_width pattern_height "
                                     "transparent key': " +
                                     line);
        }
        entry.name = std::string(fields[0]);
        entry.file = std::string(fields[1]);
        entry.transparent = transparent == 1;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string format_picture_entry(const PictureEntry& entry) {
    return entry.name + ' ' + entry.file + ' ' + std::to_string(entry.pattern_width) + ' ' +
           std::to_string(entry.pattern_height) + ' ' + (entry.transparent ? "1" : "0") + ' ' +
           std::to_string(entry.key);
}

} // namespace tessarin::assets
