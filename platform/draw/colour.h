#pragma once

#include <cstdint>

namespace tessarin::platform {

// A colour as three 8-bit channels.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour value as the window toolkit writes it: 0x00BBGGRR, red in the lowest byte.
constexpr Rgb rgb_from_colour_value(std::uint32_t value) {
    return Rgb{static_cast<std::uint8_t>(value & 0xFFu),
               static_cast<std::uint8_t>((value >> 8) & 0xFFu),
               static_cast<std::uint8_t>((value >> 16) & 0xFFu)};
}

} // namespace tessarin::platform
