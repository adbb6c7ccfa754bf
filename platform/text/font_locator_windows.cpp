#include "platform/text/font_locator_windows.h"

#include "platform/system/utf8_path.h"
#include "platform/text/font_names.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <string_view>
#include <windows.h>

namespace tessarin::platform {

namespace fs = std::filesystem;

namespace {

struct KnownFamily {
    std::string_view family;
    std::string_view regular;
    std::string_view bold;
    std::string_view stand_in_family;
    std::string_view stand_in_regular;
    std::string_view stand_in_bold;
};

// Liberation Sans has Arial's metrics; its files are shipped with the program (SIL Open Font
// License) because Windows installs without Arial exist (Wine has none).
constexpr std::array kKnownFamilies{
    KnownFamily{"Arial", "arial.ttf", "arialbd.ttf", "Liberation Sans",
                "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"},
};

bool is_file(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

fs::path program_folder() {
    fs::path folder;
    if (char* base = SDL_GetBasePath()) {
        folder = path_of_utf8(base);
        SDL_free(base);
    }
    return folder;
}

} // namespace

FontFile find_font_file_in(const std::string& family, bool bold, const fs::path& system_fonts,
                           const fs::path& program_dir) {
    const std::string wanted = family + (bold ? " bold" : "");
    const auto known =
        std::find_if(kKnownFamilies.begin(), kKnownFamilies.end(),
                     [&](const KnownFamily& k) { return same_family_name(k.family, family); });
    if (known == kKnownFamilies.end()) {
        throw FontError("The font \"" + wanted +
                        "\" is not installed, nor a font that can stand in for it");
    }
    const fs::path system_file = system_fonts / (bold ? known->bold : known->regular);
    if (is_file(system_file)) {
        return {system_file, std::string(known->family), bold};
    }
    const fs::path stand_in = program_dir / (bold ? known->stand_in_bold : known->stand_in_regular);
    if (is_file(stand_in)) {
        return {stand_in, std::string(known->stand_in_family), bold};
    }
    throw FontError("The font \"" + wanted +
                    "\" is not installed, nor a font that can stand in "
                    "for it (looked for " +
                    utf8_of(system_file) + " and " + utf8_of(stand_in) + ")");
}

fs::path system_fonts_folder() {
    wchar_t windows[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) {
        return fs::path(L"C:\\Windows\\Fonts");
    }
    return fs::path(windows) / L"Fonts";
}

FontFile find_font_file(const std::string& family, bool bold) {
    return find_font_file_in(family, bold, system_fonts_folder(), program_folder());
}

// The face shipped next to the program stands in for any family.
FontFile find_any_font_file(const std::string& family, bool bold) {
    return find_font_file(family, bold);
}

} // namespace tessarin::platform
