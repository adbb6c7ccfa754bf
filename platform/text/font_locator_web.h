#pragma once

// The browser: the font files the program brings in its data, known by family. There are no
// installed fonts to ask for; Arial's metric-compatible stand-in comes with the program.

#include "platform/text/font.h"

#include <filesystem>
#include <string>

namespace tessarin::platform {

// The family's file in `folder` (its own name, or the stand-in shipped for it). Throws
// FontError naming the family (and the file looked for) when the family is not in the table or
// its file is missing.
FontFile find_font_file_in(const std::string& family, bool bold,
                           const std::filesystem::path& folder);

// The folder the program's data is in: the preloaded files at the root of the page's file
// system, which is its current folder.
std::filesystem::path program_data_folder();

} // namespace tessarin::platform
