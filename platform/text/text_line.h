#pragma once

// One line of text laid out for drawing: split into runs by the face that draws each
// character (the font's own or a fallback face) and by direction, the runs in the order
// they show from left to right. The text stays in the order it was typed; offsets are byte
// offsets into it, on character boundaries.

#include "platform/loop/sdl_handles.h"
#include "platform/text/bidi.h"
#include "platform/text/font_faces.h"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::platform {

struct TextSpan {
    int x = 0;
    int width = 0;
};

struct RenderedText {
    SurfaceHandle surface;
    int x = 0; // left edge of the surface relative to the line's left edge
};

class TextLine {
public:
    // `text` must be well-formed UTF-8 without NUL. The faces must outlive the line.
    TextLine(FontFaces& faces, std::string_view text);

    const std::string& text() const { return text_; }
    int width() const { return width_; }
    // Where the caret stands for a byte offset: after the character before it (on its right
    // when that character runs left to right, on its left otherwise); at offset 0 before the
    // first character.
    int caret_x(std::size_t offset) const;
    // The character boundary whose caret lies nearest to x within the character under x.
    std::size_t boundary_at(int x) const;
    // The pieces of the line that show the characters [first, second): one per run.
    std::vector<TextSpan> spans(std::size_t first, std::size_t second) const;
    // The part of the line within [from, from + width) (whole characters, at least), in
    // `colour` with alpha, on the baseline of the font's own face. Null for an empty text.
    RenderedText render(SDL_Color colour, int from = 0,
                        int width = std::numeric_limits<int>::max()) const;

private:
    struct Run {
        std::size_t begin = 0; // byte offsets into the text
        std::size_t end = 0;
        int face = 0;
        bool right_to_left = false;
        const char* script = "Zzzz";
        int x = 0;
        int width = 0;
        // Right to left: edges[k] is how far the end of the run's k-th character lies from
        // the run's right edge (edges[0] == 0, the last one == width).
        std::vector<int> edges;
    };

    std::string shown(const Run& run) const;
    int measure(const Run& run, const std::string& shown) const;
    int prefix_width(const Run& run, std::size_t offset) const;
    std::size_t characters_before(const Run& run, std::size_t offset) const;
    RenderedText render_run(const Run& run, SDL_Color colour, int from, int width) const;

    FontFaces* faces_;
    std::string text_;
    std::vector<Run> runs_; // left to right as they show
    int width_ = 0;
};

} // namespace tessarin::platform
