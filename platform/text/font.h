#pragma once

// Fonts by family name, opened with SDL_ttf. A character height of h pixels is a font whose em
// is h pixels: SDL_ttf's point size h at its default 72 dpi.

#include "platform/loop/sdl_handles.h"
#include "platform/loop/sdl_init.h"
#include "platform/text/font_faces.h"
#include "platform/text/text_line.h"
#include "platform/text/ttf.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>

namespace tessarin::platform {

class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FontSpec {
    std::string family = "Arial";
    bool bold = false;
    int height = 13; // character height in pixels (the em)

    bool operator==(const FontSpec&) const = default;
    // Ordered for the font cache's map (spelled out: the browser's C++ library cannot
    // default a comparison of strings with <=>).
    bool operator<(const FontSpec& other) const {
        return std::tie(family, bold, height) < std::tie(other.family, other.bold, other.height);
    }
};

struct FontFile {
    std::filesystem::path path;
    std::string family; // the family chosen ("Liberation Sans" standing in for "Arial")
    bool bold = false;  // the file's face is bold
};

// The file of the family, or of a font metric-compatible with it ("Arial" -> Liberation Sans).
// On Linux fontconfig chooses it (font_locator_linux.cpp); on Windows it is the system's own
// file from the Windows fonts folder, else the stand-in shipped beside the program
// (font_locator_windows.cpp). Throws FontError naming the family when only an unrelated
// fallback font is installed, or none at all.
FontFile find_font_file(const std::string& family, bool bold);
// The file fontconfig chooses for the family, whatever font that is (its own fallback for an
// unknown family included). Throws FontError only when no font can be found at all.
FontFile find_any_font_file(const std::string& family, bool bold);

// One opened font. Text passed in must be well-formed UTF-8 without NUL (utf8::sanitize).
// Characters the font lacks are drawn with other installed fonts that have them, at the same
// size and on the same baseline; runs of right-to-left letters show right to left. Widths,
// carets and selections count the glyphs as drawn.
class Font {
public:
    // Throws FontError when the font cannot be found or opened.
    explicit Font(const FontSpec& wanted);
    Font(const std::filesystem::path& file, int height, bool embolden = false);

    // The font's own face.
    TTF_Font* get() const { return font_.get(); }
    int height() const { return height_; }
    int line_height() const;
    int text_width(std::string_view text) const;
    // Pixels from the text's left edge to the caret at a byte offset (TextLine::caret_x).
    int caret_x(std::string_view text, std::size_t offset) const;
    // Byte offset of the character boundary nearest to x pixels from the text's start.
    std::size_t boundary_at(std::string_view text, int x) const;
    // Where the characters [first, second) show: one span per run of the line.
    std::vector<TextSpan> spans(std::string_view text, std::size_t first, std::size_t second) const;
    // Renders the text antialiased in `colour` with alpha (null for an empty text).
    SurfaceHandle render(std::string_view text, SDL_Color colour) const;
    // Renders only the part within [from, from + width) pixels of the line.
    RenderedText render_part(std::string_view text, SDL_Color colour, int from, int width) const;

private:
    const TextLine& line(std::string_view text) const;

    TtfLibrary library_; // before font_: the font closes before SDL_ttf stops
    FontHandle font_;
    int height_;
    std::unique_ptr<FontFaces> faces_; // after font_: uses it
    mutable std::optional<TextLine> last_line_;
};

// Opens each font once and hands out shared references.
class FontCache {
public:
    std::shared_ptr<const Font> get(const FontSpec& wanted);

private:
    std::map<FontSpec, std::shared_ptr<const Font>> fonts_;
};

} // namespace tessarin::platform
