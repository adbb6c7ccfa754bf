#pragma once

#include "assets/generator/image.h"

#include <memory>
#include <string>

namespace tessarin::assets {

// Font units to picture pixels: x' = scale_x * x + offset_x, y' = offset_y - scale_y * y
// (font units run upwards, picture rows downwards).
struct GlyphMapping {
    double scale_x = 1.0;
    double scale_y = 1.0;
    double offset_x = 0.0;
    double offset_y = 0.0;
};

// Exact ink bounds of an outline in font units (y upwards).
struct FontBox {
    double x_min = 0.0;
    double y_min = 0.0;
    double x_max = 0.0;
    double y_max = 0.0;
};

// The bold sans-serif face the figures and the title are drawn with, rendered from its
// outlines without hinting, so the drawing depends only on the font file.
class Font {
public:
    // "Arial:bold" through fontconfig. Throws std::runtime_error naming what is missing when
    // fontconfig yields no bold Arial or metric-compatible face (Liberation Sans Bold).
    static Font bold_sans();

    Font(Font&&) noexcept;
    Font& operator=(Font&&) noexcept;
    ~Font();

    const std::string& file() const;
    const std::string& description() const;

    FontBox ink_box(char32_t ch) const;
    double advance(char32_t ch) const; // in font units

    // Anti-aliased coverage of the glyph's fill, combined into `target` by maximum.
    void render_fill(char32_t ch, const GlyphMapping& mapping, Coverage& target) const;
    // Coverage of a band of `radius` pixels on each side of the glyph's contour.
    void render_stroke(char32_t ch, const GlyphMapping& mapping, double radius,
                       Coverage& target) const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace tessarin::assets
