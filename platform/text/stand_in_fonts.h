#pragma once

// The fonts that come with the program, for families a system may not have: Liberation Sans has
// Arial's metrics, and its files (SIL Open Font License) lie beside the program on Windows (where
// installations without Arial exist; Wine has none) and in the browser's program data (where
// there are no installed fonts at all).

#include "platform/text/font_names.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tessarin::platform {

struct StandInFont {
    std::string_view family;          // the family asked for
    std::string_view stand_in_family; // the family of the files that come with the program
    std::string_view regular;         // their file names
    std::string_view bold;

    std::string_view file(bool bold_face) const { return bold_face ? bold : regular; }
};

inline constexpr std::array kStandInFonts{
    StandInFont{"Arial", "Liberation Sans", "LiberationSans-Regular.ttf",
                "LiberationSans-Bold.ttf"},
    StandInFont{"Liberation Sans", "Liberation Sans", "LiberationSans-Regular.ttf",
                "LiberationSans-Bold.ttf"},
};

// What stands in for `family` (letter case does not count); null when nothing does.
inline const StandInFont* stand_in_for(std::string_view family) {
    const auto found =
        std::find_if(kStandInFonts.begin(), kStandInFonts.end(),
                     [&](const StandInFont& s) { return same_family_name(s.family, family); });
    return found == kStandInFonts.end() ? nullptr : &*found;
}

} // namespace tessarin::platform
