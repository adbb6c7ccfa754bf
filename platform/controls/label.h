#pragma once

// A static text: an opaque rectangle with one line of text, optionally framed by a black line
// and a lowered inner bevel, drawn into a surface and never outside its rectangle.

#include "platform/loop/sdl_handles.h"
#include "platform/text/font.h"

#include <SDL.h>
#include <memory>
#include <string>
#include <string_view>

namespace tessarin::platform {

enum class Align { left, center, right };
enum class VerticalAlign { top, middle, bottom };
// sunken: a 1-pixel black line, inside it a 1-pixel lowered bevel (dark top and left,
// light bottom and right).
enum class LabelBorder { none, sunken };

inline constexpr SDL_Color bevel_dark{105, 105, 105, 255};
inline constexpr SDL_Color bevel_light{227, 227, 227, 255};

struct LabelStyle {
    std::shared_ptr<const Font> font;
    SDL_Color text_colour{0, 0, 0, 255};
    SDL_Color background{255, 255, 255, 255};
    Align align = Align::left;
    VerticalAlign vertical = VerticalAlign::top; // top, as a static text lays out its line
    LabelBorder border = LabelBorder::none;
};

// Where a line of text of the given size goes inside a label: the area inside the border,
// and the text's top-left (which may lie outside that area when the text is larger).
struct LabelLayout {
    SDL_Rect inner;
    SDL_Point text;
};
LabelLayout layout_label(const SDL_Rect& rect, LabelBorder border, Align align,
                         VerticalAlign vertical, int text_width, int text_height);

class Label {
public:
    // Throws std::invalid_argument without a font.
    Label(const SDL_Rect& rect, std::string_view text, LabelStyle style);

    // Any bytes: ill-formed UTF-8 shows as U+FFFD.
    void set_text(std::string_view text);
    const std::string& text() const { return text_; }
    void set_text_colour(SDL_Color colour);
    void set_background(SDL_Color colour);
    const LabelStyle& style() const { return style_; }

    const SDL_Rect& rect() const { return rect_; }
    void move_to(int x, int y);
    void resize(int width, int height);
    // The size that just holds the text and the border (for labels that follow their text).
    SDL_Point preferred_size() const;
    bool contains(int x, int y) const;
    void set_visible(bool visible) { visible_ = visible; }
    bool visible() const { return visible_; }

    // Draws the label (when visible) into the target at its rectangle, clipped to it. The look
    // is kept between calls, so an unchanged label costs one copy of its rectangle.
    void draw(SDL_Surface& target) const;

private:
    void render(const SDL_PixelFormat& format) const;

    SDL_Rect rect_;
    std::string text_;
    LabelStyle style_;
    bool visible_ = true;
    mutable SurfaceHandle look_; // the whole rectangle as last rendered
    mutable bool dirty_ = true;
};

} // namespace tessarin::platform
