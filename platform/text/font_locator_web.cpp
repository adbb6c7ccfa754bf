#include "platform/text/font_locator_web.h"

#include "platform/system/utf8_path.h"
#include "platform/text/stand_in_fonts.h"

namespace tessarin::platform {

namespace fs = std::filesystem;

FontFile find_font_file_in(const std::string& family, bool bold, const fs::path& folder) {
    const std::string wanted = family + (bold ? " bold" : "");
    const StandInFont* known = stand_in_for(family);
    if (known == nullptr) {
        throw FontError("The font \"" + wanted +
                        "\" does not come with the program, nor a font that can stand in for it");
    }
    const fs::path file = folder / known->file(bold);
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
    const bool known = stand_in_for(family) != nullptr;
    return find_font_file_in(known ? family : std::string(kStandInFonts.front().family), bold,
                             program_data_folder());
}

} // namespace tessarin::platform
