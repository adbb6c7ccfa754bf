#pragma once

// Colour contrast as the web's accessibility guideline measures it (relative luminance of
// sRGB, ratio (L1 + 0.05) / (L2 + 0.05)) and how a colour looks under the three dichromacies,
// by the simulation matrices of Machado, Oliveira and Fernandes (2009) at severity 1.0,
// applied to linear-light RGB and clipped to 0..1.

#include "tests/assets/loaded_picture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessarin::assets::testing {

enum class Vision { normal, protanopia, deuteranopia, tritanopia };
inline constexpr std::array<Vision, 4> all_visions{Vision::normal, Vision::protanopia,
                                                   Vision::deuteranopia, Vision::tritanopia};

inline const char* vision_name(Vision v) {
    switch (v) {
    case Vision::normal:
        return "normal";
    case Vision::protanopia:
        return "protanopia";
    case Vision::deuteranopia:
        return "deuteranopia";
    case Vision::tritanopia:
        return "tritanopia";
    }
    return "?";
}

using Matrix = std::array<std::array<double, 3>, 3>;

inline const Matrix& simulation_matrix(Vision v) {
    static const Matrix identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    static const Matrix protan{{{0.152286, 1.052583, -0.204868},
                                {0.114503, 0.786281, 0.099216},
                                {-0.003882, -0.048116, 1.051998}}};
    static const Matrix deutan{{{0.367322, 0.860646, -0.227968},
                                {0.280085, 0.672501, 0.047413},
                                {-0.011820, 0.042940, 0.968881}}};
    static const Matrix tritan{{{1.255528, -0.076749, -0.178779},
                                {-0.078411, 0.930809, 0.147602},
                                {0.004733, 0.691367, 0.303900}}};
    switch (v) {
    case Vision::protanopia:
        return protan;
    case Vision::deuteranopia:
        return deutan;
    case Vision::tritanopia:
        return tritan;
    case Vision::normal:
        break;
    }
    return identity;
}

inline double linear_light(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The relative luminance of the colour as a viewer with the given vision sees it.
inline double luminance(Colour c, Vision v) {
    const std::array<double, 3> rgb{linear_light(c.r), linear_light(c.g), linear_light(c.b)};
    const Matrix& m = simulation_matrix(v);
    std::array<double, 3> seen{};
    for (std::size_t i = 0; i < 3; ++i) {
        const double s = m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2];
        seen[i] = std::clamp(s, 0.0, 1.0);
    }
    return 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
}

inline double contrast(Colour a, Colour b, Vision v) {
    const double la = luminance(a, v);
    const double lb = luminance(b, v);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace tessarin::assets::testing
