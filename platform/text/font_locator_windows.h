#pragma once

// Windows: the font files the program knows by family. There is no fontconfig; a family is
// looked up in a small table of its file names in the Windows fonts folder and of the
// metric-compatible stand-in the program ships beside itself.

#include "platform/text/font.h"

#include <filesystem>
#include <string>

namespace tessarin::platform {

// The family's file in `system_fonts` if there, else its stand-in in `program_dir`. Throws
// FontError naming the family and the files looked for when neither exists, or when the
// family is not in the table.
FontFile find_font_file_in(const std::string& family, bool bold,
                           const std::filesystem::path& system_fonts,
                           const std::filesystem::path& program_dir);

// The Windows fonts folder (%WINDIR%\Fonts).
std::filesystem::path system_fonts_folder();

} // namespace tessarin::platform
