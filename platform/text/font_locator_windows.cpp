#include "platform/text/font_locator_windows.h"

#include "platform/system/utf8_path.h"
#include "platform/text/font_names.h"
#include "platform/text/stand_in_fonts.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <string_view>
#include <windows.h>

namespace tessarin::platform {

namespace fs = std::filesystem;

namespace {

// The files of the families Windows installs that the program asks for.
struct SystemFamily {
    std::string_view family;
    std::string_view regular;
    std::string_view bold;
};
constexpr std::array kSystemFamilies{
    SystemFamily{"Arial", "arial.ttf", "arialbd.ttf"},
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
    const auto system =
        std::find_if(kSystemFamilies.begin(), kSystemFamilies.end(),
                     [&](const SystemFamily& k) { return same_family_name(k.family, family); });
    const StandInFont* known = stand_in_for(family);
    if (system == kSystemFamilies.end() && known == nullptr) {
        throw FontError("The font \"" + wanted +
                        "\" is not installed, nor a font that can stand in for it");
    }
    std::string looked_for;
    if (system != kSystemFamilies.end()) {
        const fs::path file = system_fonts / (bold ? system->bold : system->regular);
        if (is_file(file)) {
            return {file, std::string(system->family), bold};
        }
        looked_for = utf8_of(file);
    }
    if (known != nullptr) {
        const fs::path file = program_dir / known->file(bold);
        if (is_file(file)) {
            return {file, std::string(known->stand_in_family), bold};
        }
        looked_for += (looked_for.empty() ? "" : " and ") + utf8_of(file);
    }
    throw FontError("The font \"" + wanted +
                    "\" is not installed, nor a font that can stand in for it (looked for " +
                    looked_for + ")");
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
