#include "assets/generator/contact_sheet.h"

#include <algorithm>
#include <cmath>

namespace tessarin::assets {
namespace {

constexpr int margin = 16;
constexpr int gap = 12;
constexpr int label_height = 22;
constexpr double label_caps = 11.0;
constexpr Rgba sheet_ground{48, 48, 48, 255};
constexpr Rgba label_colour{235, 235, 235, 255};

void draw_label(Image& sheet, const Font& font, const std::string& text, int x, int top) {
    const double scale = label_caps / font.ink_box(U'E').y_max;
    Coverage coverage(sheet.width(), sheet.height());
    GlyphMapping m{scale, scale, static_cast<double>(x), top + 4 + label_caps};
    for (char c : text) {
        if (c != ' ') {
            font.render_fill(static_cast<char32_t>(c), m, coverage);
        }
        m.offset_x += font.advance(static_cast<char32_t>(c)) * scale;
    }
    for (int y = top; y < std::min(top + label_height, sheet.height()); ++y) {
        for (int px = x; px < sheet.width(); ++px) {
            const double a = coverage.at(px, y) / 255.0;
            if (a > 0.0) {
                Rgba& c = sheet.at(px, y);
                c.r = static_cast<std::uint8_t>(std::lround(c.r + (label_colour.r - c.r) * a));
                c.g = static_cast<std::uint8_t>(std::lround(c.g + (label_colour.g - c.g) * a));
                c.b = static_cast<std::uint8_t>(std::lround(c.b + (label_colour.b - c.b) * a));
            }
        }
    }
}

Rgba over_chequer(Rgba c, int x, int y) {
    const std::uint8_t square = ((x / 8 + y / 8) % 2 == 0) ? 200 : 150;
    const double a = c.a / 255.0;
    const auto mix = [&](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::lround(square + (v - square) * a));
    };
    return {mix(c.r), mix(c.g), mix(c.b), 255};
}

} // namespace

Image draw_contact_sheet(const Font& font, const std::vector<SheetRow>& rows) {
    int width = 0;
    int height = margin;
    for (const SheetRow& row : rows) {
        int row_width = margin;
        int row_height = 0;
        for (const NamedPicture* p : row.pictures) {
            row_width += p->image.width() * row.scale + gap;
            row_height = std::max(row_height, p->image.height() * row.scale);
        }
        width = std::max(width, row_width - gap + margin);
        height += row_height + label_height + gap;
    }
    height += margin - gap;

    Image sheet(width, height, sheet_ground);
    int top = margin;
    for (const SheetRow& row : rows) {
        int left = margin;
        int row_height = 0;
        for (const NamedPicture* p : row.pictures) {
            const int s = row.scale;
            for (int y = 0; y < p->image.height() * s; ++y) {
                for (int x = 0; x < p->image.width() * s; ++x) {
                    sheet.at(left + x, top + y) = over_chequer(p->image.at(x / s, y / s), x, y);
                }
            }
            draw_label(sheet, font, p->name, left, top + p->image.height() * s + 2);
            left += p->image.width() * s + gap;
            row_height = std::max(row_height, p->image.height() * s);
        }
        top += row_height + label_height + gap;
    }
    return sheet;
}

} // namespace tessarin::assets
