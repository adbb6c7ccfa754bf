#include "platform/draw/picture_set.h"

#include "platform/draw/bmp_file.h"
#include "platform/draw/surface_ptr.h"
#include "platform/system/file_text.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace tessarin::platform {
namespace {

std::string lower_case(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

struct TableLine {
    std::string name;
    std::string file;
    int pattern_width = 0;
    int pattern_height = 0;
    bool transparent = false;
    Rgb key;
};

// Parses one table line without its comment; nullopt for a malformed line.
std::optional<TableLine> parse_line(std::string_view text) {
    const std::vector<std::string_view> f = words_of(text);
    if (f.size() != 6) {
        return std::nullopt;
    }
    const auto width = parse_number<int>(f[2]);
    const auto height = parse_number<int>(f[3]);
    const auto transparent = parse_number<int>(f[4]);
    const auto key = parse_number<std::uint32_t>(f[5]);
    if (!width || !height || *width < 0 || *height < 0 || !transparent ||
        (*transparent != 0 && *transparent != 1) || !key || *key > 0xFFFFFFu) {
        return std::nullopt;
    }
    return TableLine{std::string(f[0]), std::string(f[1]), *width,
                     *height,           *transparent == 1, rgb_from_colour_value(*key)};
}

PictureItem load_item(const std::filesystem::path& directory, const TableLine& line) {
    const auto path = directory / line.file;
    SurfacePtr loaded(load_bmp(path));
    if (!loaded) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            throw PictureSetError("Picture file '" + path.string() + "' not found");
        }
        throw PictureSetError("Cannot load picture '" + path.string() + "': " + SDL_GetError());
    }
    try {
        Picture picture(*loaded, line.transparent ? std::optional<Rgb>(line.key) : std::nullopt);
        return PictureItem(line.name, std::move(picture), line.pattern_width, line.pattern_height,
                           line.transparent, line.key);
    } catch (const std::runtime_error& e) {
        throw PictureSetError("Cannot prepare picture '" + path.string() + "': " + e.what());
    }
}

} // namespace

ImageNotFound::ImageNotFound(std::string_view name)
    : std::runtime_error("Image '" + std::string(name) + "' not found") {}

PictureItem::PictureItem(std::string name, Picture picture, int pattern_width, int pattern_height,
                         bool transparent, Rgb transparent_color)
    : name_(std::move(name)), picture_(std::move(picture)), pattern_width_(pattern_width),
      pattern_height_(pattern_height), transparent_(transparent),
      transparent_color_(transparent_color) {}

int PictureItem::frame_width() const {
    return pattern_width_ == 0 ? picture_.width() : pattern_width_;
}

int PictureItem::frame_height() const {
    return pattern_height_ == 0 ? picture_.height() : pattern_height_;
}

int PictureItem::frame_count() const {
    const int w = frame_width();
    const int h = frame_height();
    if (w <= 0 || h <= 0) {
        return 0;
    }
    return (picture_.width() / w) * (picture_.height() / h);
}

SDL_Rect PictureItem::frame_rect(int k) const {
    if (k < 0 || k >= frame_count()) {
        throw std::out_of_range("Image '" + name_ + "' has no frame " + std::to_string(k));
    }
    const int w = frame_width();
    const int h = frame_height();
    const int per_row = picture_.width() / w;
    return SDL_Rect{(k % per_row) * w, (k / per_row) * h, w, h};
}

void PictureItem::draw(BackSurface& target, int k, int x, int y) const {
    target.draw(picture_, frame_rect(k), x, y);
}

PictureSet::PictureSet(const std::filesystem::path& directory) {
    const auto table_path = directory / table_file_name;
    const std::optional<std::string> table = read_file_text(table_path);
    if (!table) {
        throw PictureSetError("Cannot read picture table '" + table_path.string() + "'");
    }
    int line_number = 0;
    for (std::string_view text : lines_of(*table)) {
        ++line_number;
        if (const auto comment = text.find('#'); comment != std::string_view::npos) {
            text = text.substr(0, comment);
        }
        if (text.find_first_not_of(" \t\r") == std::string_view::npos) {
            continue;
        }
        const auto where = table_path.string() + ":" + std::to_string(line_number);
        const auto line = parse_line(text);
        if (!line) {
            throw PictureSetError(where + ": expected 'name file pattern_width pattern_height "
                                          "transparent key'");
        }
        if (!index_.emplace(lower_case(line->name), items_.size()).second) {
            throw PictureSetError(where + ": image '" + line->name + "' listed twice");
        }
        items_.push_back(load_item(directory, *line));
    }
}

bool PictureSet::present(const std::filesystem::path& directory) {
    const std::optional<std::string> table = read_file_text(directory / table_file_name);
    if (!table) {
        return false;
    }
    for (std::string_view text : lines_of(*table)) {
        text = text.substr(0, text.find('#'));
        const auto line = parse_line(text);
        std::error_code ec;
        if (line && !std::filesystem::exists(directory / line->file, ec)) {
            return false;
        }
    }
    return true; // a table at fault is for the set's loading to report
}

const PictureItem& PictureSet::find(std::string_view name) const {
    const auto found = index_.find(lower_case(name));
    if (found == index_.end()) {
        throw ImageNotFound(name);
    }
    return items_[found->second];
}

} // namespace tessarin::platform
