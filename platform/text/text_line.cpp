#include "platform/text/text_line.h"

#include "platform/text/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessarin::platform {

namespace {

// Sets a face to shape right to left in a script for as long as it lives.
class RightToLeftShaping {
public:
    RightToLeftShaping(TTF_Font* face, bool active, const char* script)
        : face_(active ? face : nullptr) {
        if (face_ != nullptr) {
            TTF_SetFontDirection(face_, TTF_DIRECTION_RTL);
            TTF_SetFontScriptName(face_, script);
        }
    }
    ~RightToLeftShaping() {
        if (face_ != nullptr) {
            TTF_SetFontDirection(face_, TTF_DIRECTION_LTR);
            TTF_SetFontScriptName(face_, "Zzzz");
        }
    }
    RightToLeftShaping(const RightToLeftShaping&) = delete;
    RightToLeftShaping& operator=(const RightToLeftShaping&) = delete;

private:
    TTF_Font* face_;
};

struct Character {
    std::size_t offset;
    char32_t code;
    int face;
    bidi::Direction direction;
};

// Characters that never show on their own (joiners, variation selectors, direction marks):
// they stay in the run of the character before them, whose shaper hides them.
bool is_default_ignorable(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160) ||
           (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || c == 0xFFA0 || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

std::vector<Character> characters_of(FontFaces& faces, std::string_view text) {
    std::vector<Character> result;
    for (std::size_t pos = 0; pos < text.size(); pos = utf8::next_boundary(text, pos)) {
        const char32_t code = utf8::decode(text, pos);
        const bidi::Direction direction = bidi::direction_of(code);
        if (is_default_ignorable(code) && !result.empty()) {
            result.push_back({pos, code, result.back().face, direction});
            continue;
        }
        int face = faces.face_for(code);
        // Spaces and punctuation stay with the face before them where it has them, so a
        // name in another script keeps to one run.
        if (direction == bidi::Direction::neutral && !result.empty() &&
            result.back().face != face && faces.has_glyph(result.back().face, code)) {
            face = result.back().face;
        }
        result.push_back({pos, code, face, direction});
    }
    return result;
}

int advance_of(TTF_Font* face, char32_t code) {
    int min_x = 0;
    int max_x = 0;
    int min_y = 0;
    int max_y = 0;
    int advance = 0;
    if (TTF_GlyphMetrics32(face, code, &min_x, &max_x, &min_y, &max_y, &advance) != 0) {
        return 0;
    }
    return std::max(0, advance);
}

struct Piece {
    SurfaceHandle surface;
    int x;
    int y;
};

// Lays the pieces over one another with SDL's blend ("over" for the coverage) on a clear
// surface of the text's colour, so the colour stays that of the pieces.
SurfaceHandle compose(std::vector<Piece>& pieces, int left, int width, int height,
                      SDL_Color colour) {
    SurfaceHandle result(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!result) {
        return nullptr;
    }
    SDL_FillRect(result.get(), nullptr,
                 SDL_MapRGBA(result->format, colour.r, colour.g, colour.b, 0));
    for (Piece& piece : pieces) {
        SDL_SetSurfaceBlendMode(piece.surface.get(), SDL_BLENDMODE_BLEND);
        SDL_Rect to{piece.x - left, piece.y, piece.surface->w, piece.surface->h};
        SDL_BlitSurface(piece.surface.get(), nullptr, result.get(), &to);
    }
    return result;
}

} // namespace

TextLine::TextLine(FontFaces& faces, std::string_view text) : faces_(&faces), text_(text) {
    const std::vector<Character> characters = characters_of(faces, text_);
    std::vector<bidi::Direction> directions;
    directions.reserve(characters.size());
    for (const Character& c : characters) {
        directions.push_back(c.direction);
    }
    const std::vector<bool> right_to_left = bidi::right_to_left_levels(directions);

    // Runs in typed order: one face, one direction.
    std::vector<Run> typed;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const Character& c = characters[i];
        const std::size_t end = i + 1 < characters.size() ? characters[i + 1].offset : text_.size();
        if (!typed.empty() && typed.back().face == c.face &&
            typed.back().right_to_left == right_to_left[i]) {
            typed.back().end = end;
        } else {
            Run run;
            run.begin = c.offset;
            run.end = end;
            run.face = c.face;
            run.right_to_left = right_to_left[i];
            typed.push_back(run);
        }
        if (c.direction == bidi::Direction::right_to_left &&
            std::string_view(typed.back().script) == "Zzzz") {
            typed.back().script = bidi::script_of(c.code);
        }
    }

    // Consecutive right-to-left runs show in reverse order.
    runs_.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size();) {
        std::size_t j = i + 1;
        if (typed[i].right_to_left) {
            while (j < typed.size() && typed[j].right_to_left) {
                ++j;
            }
            for (std::size_t k = j; k > i; --k) {
                runs_.push_back(typed[k - 1]);
            }
        } else {
            runs_.push_back(typed[i]);
        }
        i = j;
    }

    // Widths and positions; right to left, each character gets its share of the run's
    // (shaped) width in proportion to its own advance.
    for (Run& run : runs_) {
        run.x = width_;
        run.width = measure(run, shown(run));
        if (run.right_to_left) {
            std::vector<int> advances;
            const std::string_view part =
                std::string_view(text_).substr(run.begin, run.end - run.begin);
            for (std::size_t pos = 0; pos < part.size(); pos = utf8::next_boundary(part, pos)) {
                advances.push_back(advance_of(faces_->face(run.face), utf8::decode(part, pos)));
            }
            long total = 0;
            for (int a : advances) {
                total += a;
            }
            run.edges.assign(advances.size() + 1, 0);
            long sum = 0;
            for (std::size_t k = 0; k < advances.size(); ++k) {
                sum += total > 0 ? advances[k] : 1;
                const long all = total > 0 ? total : static_cast<long>(advances.size());
                run.edges[k + 1] = static_cast<int>(
                    std::lround(static_cast<double>(sum) * run.width / static_cast<double>(all)));
            }
        }
        width_ += run.width;
    }
}

std::string TextLine::shown(const Run& run) const {
    const std::string_view part = std::string_view(text_).substr(run.begin, run.end - run.begin);
    if (!run.right_to_left || faces_->shapes_text()) {
        return std::string(part);
    }
    std::string reversed;
    reversed.reserve(part.size());
    for (std::size_t end = part.size(); end > 0;) {
        const std::size_t start = utf8::previous_boundary(part, end);
        reversed.append(part.substr(start, end - start));
        end = start;
    }
    return reversed;
}

int TextLine::measure(const Run& run, const std::string& shown) const {
    if (shown.empty()) {
        return 0;
    }
    TTF_Font* face = faces_->face(run.face);
    const RightToLeftShaping shaping(face, run.right_to_left && faces_->shapes_text(), run.script);
    int w = 0;
    int h = 0;
    return TTF_SizeUTF8(face, shown.c_str(), &w, &h) == 0 ? w : 0;
}

int TextLine::prefix_width(const Run& run, std::size_t offset) const {
    Run part = run;
    part.end = std::min(offset, run.end);
    return measure(part, text_.substr(part.begin, part.end - part.begin));
}

std::size_t TextLine::characters_before(const Run& run, std::size_t offset) const {
    return utf8::count_characters(std::string_view(text_).substr(run.begin, offset - run.begin));
}

int TextLine::caret_x(std::size_t offset) const {
    if (runs_.empty()) {
        return 0;
    }
    offset = std::min(offset, text_.size());
    for (const Run& run : runs_) {
        if (offset == 0 && run.begin == 0) {
            return run.right_to_left ? run.x + run.width : run.x;
        }
        if (offset > run.begin && offset <= run.end) {
            if (run.right_to_left) {
                return run.x + run.width - run.edges[characters_before(run, offset)];
            }
            return run.x + prefix_width(run, offset);
        }
    }
    return width_;
}

std::size_t TextLine::boundary_at(int x) const {
    if (runs_.empty()) {
        return 0;
    }
    const Run* under = &runs_.back();
    for (const Run& run : runs_) {
        if (x < run.x + run.width) {
            under = &run;
            break;
        }
    }
    const Run& run = *under;
    const std::string_view part = std::string_view(text_).substr(run.begin, run.end - run.begin);
    if (run.right_to_left) {
        const int from_right = std::clamp(run.x + run.width - x, 0, run.width);
        std::size_t k = 0;
        while (k + 2 < run.edges.size() && run.edges[k + 1] <= from_right) {
            ++k;
        }
        const std::size_t start = run.begin + utf8::offset_after(part, k);
        const std::size_t end = run.begin + utf8::next_boundary(part, start - run.begin);
        return from_right - run.edges[k] <= run.edges[k + 1] - from_right ? start : end;
    }
    const int local = std::clamp(x - run.x, 0, run.width);
    const std::string copy(part);
    int extent = 0;
    int count = 0;
    std::size_t before = 0;
    if (TTF_MeasureUTF8(faces_->face(run.face), copy.c_str(), local, &extent, &count) == 0) {
        before = utf8::offset_after(part, static_cast<std::size_t>(count));
    }
    if (before >= part.size()) {
        return run.end;
    }
    const std::size_t after = utf8::next_boundary(part, before);
    const int left = prefix_width(run, run.begin + before);
    const int right = prefix_width(run, run.begin + after);
    return run.begin + ((local - left) <= (right - local) ? before : after);
}

std::vector<TextSpan> TextLine::spans(std::size_t first, std::size_t second) const {
    std::vector<TextSpan> result;
    for (const Run& run : runs_) {
        const std::size_t a = std::max(first, run.begin);
        const std::size_t b = std::min(second, run.end);
        if (a >= b) {
            continue;
        }
        int left = 0;
        int right = 0;
        if (run.right_to_left) {
            left = run.x + run.width - run.edges[characters_before(run, b)];
            right = run.x + run.width - run.edges[characters_before(run, a)];
        } else {
            left = run.x + (a == run.begin ? 0 : prefix_width(run, a));
            right = run.x + prefix_width(run, b);
        }
        result.push_back({left, right - left});
    }
    return result;
}

RenderedText TextLine::render_run(const Run& run, SDL_Color colour, int from, int width) const {
    TTF_Font* face = faces_->face(run.face);
    const std::string all = shown(run);
    if (run.right_to_left) {
        const RightToLeftShaping shaping(face, faces_->shapes_text(), run.script);
        return {SurfaceHandle(TTF_RenderUTF8_Blended(face, all.c_str(), colour)), run.x};
    }
    // A long left-to-right run: only the characters that can show, so a very long text
    // never makes a huge surface.
    std::size_t start = 0;
    int start_x = 0;
    const int skip = from - run.x;
    int extent = 0;
    int count = 0;
    if (skip > 0 && TTF_MeasureUTF8(face, all.c_str(), skip, &extent, &count) == 0) {
        start = utf8::offset_after(all, static_cast<std::size_t>(count));
        start_x = extent;
    }
    std::string rest = all.substr(start);
    // 64 bits: the whole line's width is the largest int, and long has 32 bits on Windows.
    const std::int64_t room = std::int64_t{width} + TTF_FontHeight(face);
    if (room < run.width &&
        TTF_MeasureUTF8(face, rest.c_str(), static_cast<int>(room), &extent, &count) == 0) {
        rest.resize(utf8::offset_after(rest, static_cast<std::size_t>(count) + 2));
    }
    if (rest.empty()) {
        return {nullptr, run.x + start_x};
    }
    return {SurfaceHandle(TTF_RenderUTF8_Blended(face, rest.c_str(), colour)), run.x + start_x};
}

RenderedText TextLine::render(SDL_Color colour, int from, int width) const {
    const std::int64_t to = std::int64_t{from} + width; // width may be the largest int
    TTF_Font* main = faces_->face(0);
    const int ascent = TTF_FontAscent(main);
    std::vector<Piece> pieces;
    for (const Run& run : runs_) {
        if (run.x + run.width < from || run.x > to) {
            continue;
        }
        RenderedText part = render_run(run, colour, from, width);
        if (part.surface) {
            const int y = ascent - TTF_FontAscent(faces_->face(run.face));
            pieces.push_back({std::move(part.surface), part.x, y});
        }
    }
    if (pieces.empty()) {
        return {};
    }
    // From the line's start, the surface starts there too (Font::render gives no offset).
    const bool whole = from <= 0;
    const int height = TTF_FontHeight(main);
    if (pieces.size() == 1 && pieces.front().y == 0 && pieces.front().surface->h == height &&
        (!whole || pieces.front().x == 0)) {
        return {std::move(pieces.front().surface), pieces.front().x};
    }
    int left = whole ? 0 : pieces.front().x;
    int right = left;
    for (const Piece& piece : pieces) {
        left = std::min(left, piece.x);
        right = std::max(right, piece.x + piece.surface->w);
    }
    return {compose(pieces, left, right - left, height, colour), left};
}

} // namespace tessarin::platform
