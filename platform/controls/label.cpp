#include "platform/controls/label.h"

#include "platform/screen/surface_ops.h"
#include "platform/text/utf8.h"

#include <stdexcept>

namespace tessarin::platform {

namespace {

// Wider texts are rendered only in the part that can show.
constexpr int whole_text_limit = 4096;

// Renders the part of `text` that falls within [visible_from, visible_from + visible_width)
// of the full line, so a very long text never makes a huge surface.
RenderedText render_visible(const Font& font, const std::string& text, SDL_Color colour,
                            int full_width, int visible_from, int visible_width) {
    if (full_width <= whole_text_limit) {
        return {font.render(text, colour), 0};
    }
    return font.render_part(text, colour, visible_from, visible_width);
}

void fill(SDL_Surface& surface, const SDL_Rect& area, SDL_Color colour) {
    SDL_FillRect(&surface, &area, map_colour(surface, colour));
}

void draw_sunken_border(SDL_Surface& surface) {
    const int w = surface.w;
    const int h = surface.h;
    const SDL_Color black{0, 0, 0, 255};
    fill(surface, {0, 0, w, 1}, black);
    fill(surface, {0, h - 1, w, 1}, black);
    fill(surface, {0, 0, 1, h}, black);
    fill(surface, {w - 1, 0, 1, h}, black);
    if (w < 4 || h < 4) {
        return;
    }
    fill(surface, {1, 1, w - 2, 1}, bevel_dark);
    fill(surface, {1, 1, 1, h - 2}, bevel_dark);
    fill(surface, {1, h - 2, w - 2, 1}, bevel_light);
    fill(surface, {w - 2, 1, 1, h - 2}, bevel_light);
}

} // namespace

LabelLayout layout_label(const SDL_Rect& rect, LabelBorder border, Align align,
                         VerticalAlign vertical, int text_width, int text_height) {
    const int inset = border == LabelBorder::sunken ? 2 : 0;
    LabelLayout layout;
    layout.inner = SDL_Rect{rect.x + inset, rect.y + inset, std::max(0, rect.w - 2 * inset),
                            std::max(0, rect.h - 2 * inset)};
    const SDL_Rect& in = layout.inner;
    switch (align) {
    case Align::left:
        layout.text.x = in.x;
        break;
    case Align::center:
        layout.text.x = in.x + (in.w - text_width) / 2;
        break;
    case Align::right:
        layout.text.x = in.x + in.w - text_width;
        break;
    }
    switch (vertical) {
    case VerticalAlign::top:
        layout.text.y = in.y;
        break;
    case VerticalAlign::middle:
        layout.text.y = in.y + (in.h - text_height) / 2;
        break;
    case VerticalAlign::bottom:
        layout.text.y = in.y + in.h - text_height;
        break;
    }
    return layout;
}

Label::Label(const SDL_Rect& rect, std::string_view text, LabelStyle style)
    : rect_(rect), text_(utf8::sanitize(text)), style_(std::move(style)) {
    if (!style_.font) {
        throw std::invalid_argument("A label needs a font");
    }
}

void Label::set_text(std::string_view text) {
    std::string clean = utf8::sanitize(text);
    if (clean != text_) {
        text_ = std::move(clean);
        dirty_ = true;
    }
}

namespace {
bool same_colour(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

void Label::set_text_colour(SDL_Color colour) {
    if (!same_colour(colour, style_.text_colour)) {
        style_.text_colour = colour;
        dirty_ = true;
    }
}

void Label::set_background(SDL_Color colour) {
    if (!same_colour(colour, style_.background)) {
        style_.background = colour;
        dirty_ = true;
    }
}

void Label::move_to(int x, int y) {
    rect_.x = x;
    rect_.y = y;
}

void Label::resize(int width, int height) {
    if (width != rect_.w || height != rect_.h) {
        rect_.w = width;
        rect_.h = height;
        dirty_ = true;
    }
}

SDL_Point Label::preferred_size() const {
    const int frame = style_.border == LabelBorder::sunken ? 4 : 0;
    return SDL_Point{style_.font->text_width(text_) + frame, style_.font->line_height() + frame};
}

bool Label::contains(int x, int y) const {
    return x >= rect_.x && x < rect_.x + rect_.w && y >= rect_.y && y < rect_.y + rect_.h;
}

void Label::render(const SDL_PixelFormat& format) const {
    look_.reset(
        SDL_CreateRGBSurfaceWithFormat(0, rect_.w, rect_.h, format.BitsPerPixel, format.format));
    if (!look_) {
        throw SdlError("Cannot create a label surface");
    }
    SDL_Surface& look = *look_;
    fill(look, {0, 0, rect_.w, rect_.h}, style_.background);
    if (style_.border == LabelBorder::sunken) {
        draw_sunken_border(look);
    }
    const Font& font = *style_.font;
    const int width = font.text_width(text_);
    const LabelLayout layout =
        layout_label(SDL_Rect{0, 0, rect_.w, rect_.h}, style_.border, style_.align, style_.vertical,
                     width, font.line_height());
    if (!text_.empty() && layout.inner.w > 0 && layout.inner.h > 0) {
        RenderedText text = render_visible(font, text_, style_.text_colour, width,
                                           layout.inner.x - layout.text.x, layout.inner.w);
        if (text.surface) {
            draw_surface(*text.surface, look, layout.text.x + text.x, layout.text.y, layout.inner,
                         true);
        }
    }
    dirty_ = false;
}

void Label::draw(SDL_Surface& target) const {
    if (!visible_ || rect_.w <= 0 || rect_.h <= 0) {
        return;
    }
    if (dirty_ || !look_ || look_->format->format != target.format->format) {
        render(*target.format);
    }
    draw_surface(*look_, target, rect_.x, rect_.y, rect_, false);
}

} // namespace tessarin::platform
