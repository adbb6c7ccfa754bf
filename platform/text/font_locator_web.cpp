#include "platform/text/font_locator_web.h"

#include "platform/system/utf8_path.h"
#include "platform/text/font_names.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tessarin::platform {

namespace fs = std::filesystem;

namespace {

struct KnownFamily {
    std::string_view family;
    std::string_view stand_in_family;
    std::string_view regular;
    std::string_view bold;
};

// Liberation Sans has Arial's metrics; its files come with the program (SIL Open Font License).
constexpr std::array kKnownFamilies{
    KnownFamily{"Arial", "Liberation Sans", "LiberationSans-Regular.ttf",
                "LiberationSans-Bold.ttf"},
    KnownFamily{"Liberation Sans", "Liberation Sans", "LiberationSans-Regular.ttf",
                "LiberationSans-Bold.ttf"},
};

} // namespace

FontFile find_font_file_in(const std::string& family, bool bold, const fs::path& folder) {
    const std::string wanted = family + (bold ? " bold" : "");
    const auto known =
        std::find_if(kKnownFamilies.begin(), kKnownFamilies.end(),
                     [&](const KnownFamily& k) { return same_family_name(k.family, family); });
    if (known == kKnownFamilies.end()) {
        throw FontError("The font \"" + wanted +
                        "\" does not come with the program, nor a font that can stand in for it");
    }
    const fs::path file = folder / (bold ? known->bold : known->regular);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        throw FontError("The font \"" + wanted + "\" is missing from the program's data (" +
                        utf8_of(file) + ")");
    }
    return {file, std::string(known->stand_in_family), bold};
}

fs::path program_data_folder() {
    std::error_code ec;
    fs::path folder = fs::current_path(ec);
    return ec ? fs::path("/") : folder;
}

FontFile find_font_file(const std::string& family, bool bold) {
    return find_font_file_in(family, bold, program_data_folder());
}

// The face that comes with the program stands in for any family.
FontFile find_any_font_file(const std::string& family, bool bold) {
    const bool known =
        std::any_of(kKnownFamilies.begin(), kKnownFamilies.end(),
                    [&](const KnownFamily& k) { return same_family_name(k.family, family); });
    return find_font_file_in(known ? family : std::string(kKnownFamilies.front().family), bold,
                             program_data_folder());
}

} // namespace tessarin::platform
