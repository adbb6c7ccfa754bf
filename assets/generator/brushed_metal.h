#pragma once

#include <cstdint>
#include <vector>

namespace tessarin::assets {

// The brushed-steel ground of the background: grey levels with a horizontal grain, from a
// fixed seed. Mean level 148, nine levels in ten within 141..154, extremes 135 and 160;
// neighbours along a row differ by about 0.2 levels on average, along a column by about 3.
class BrushedMetal {
public:
    BrushedMetal(int width, int height);

    int level(int x, int y) const {
        return levels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)];
    }

    static constexpr int mean = 148;
    static constexpr int darkest = 135;
    static constexpr int brightest = 160;

private:
    int width_;
    std::vector<int> levels_;
};

} // namespace tessarin::assets
