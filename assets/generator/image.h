#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tessarin::assets {

// One pixel in 8 bits per channel; alpha is only used by the icons and the contact sheet.
struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    friend bool operator==(const Rgba&, const Rgba&) = default;
};

constexpr Rgba grey(int level) {
    const auto v = static_cast<std::uint8_t>(level);
    return Rgba{v, v, v, 255};
}

// A 5-bit level (0..31) widened to 8 bits the way the 16-bit pictures store it.
constexpr std::uint8_t widen5(int level) {
    return static_cast<std::uint8_t>(level * 8 + level / 4);
}

// A colour given in 5-bit levels, widened to 8 bits per channel.
constexpr Rgba from_levels(int r, int g, int b) {
    return Rgba{widen5(r), widen5(g), widen5(b), 255};
}

// The 0x00BBGGRR colour value of a pixel.
constexpr std::uint32_t colour_value(Rgba c) {
    return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
           (static_cast<std::uint32_t>(c.b) << 16);
}

// A picture: rows from the top, pixels from the left.
class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba fill = {})
        : width_(width), height_(height),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {
        if (width < 0 || height < 0) {
            throw std::invalid_argument("negative picture size");
        }
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Rgba& at(int x, int y) { return pixels_[index(x, y)]; }
    const Rgba& at(int x, int y) const { return pixels_[index(x, y)]; }

    // Fills x0..x1, y0..y1 (inclusive), clipped to the picture.
    void fill_rect(int x0, int y0, int x1, int y1, Rgba colour) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (contains(x, y)) {
                    at(x, y) = colour;
                }
            }
        }
    }

    // Copies the whole of `source` with its top-left corner at (x, y), clipped.
    void paste(const Image& source, int x, int y) {
        for (int sy = 0; sy < source.height(); ++sy) {
            for (int sx = 0; sx < source.width(); ++sx) {
                if (contains(x + sx, y + sy)) {
                    at(x + sx, y + sy) = source.at(sx, sy);
                }
            }
        }
    }

private:
    std::size_t index(int x, int y) const {
        if (!contains(x, y)) {
            throw std::out_of_range("pixel outside the picture");
        }
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<Rgba> pixels_;
};

// Anti-aliasing coverage, 0 (none) .. 255 (full), one byte a pixel, rows from the top.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values;

    Coverage() = default;
    Coverage(int w, int h)
        : width(w), height(h),
          values(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}

    std::uint8_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 0;
        }
        return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    std::uint8_t& ref(int x, int y) {
        return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

} // namespace tessarin::assets
