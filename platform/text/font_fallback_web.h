#pragma once

// The browser: the fallback faces the site brings beside the program (fonts/). Their list, with
// the characters each has, comes in the program's data; a face's file is fetched from the site
// into the data's folder the first time a character needs it.

#include "platform/text/font_face_list_web.h"
#include "platform/text/font_fallback.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace tessarin::platform {

// Offers the listed faces that have a character, their files in `folder`. A file not there yet
// is fetched from the site's fonts/ folder (only the first face that has the character is
// fetched; a file that could not be fetched is not asked for again).
std::unique_ptr<FontFallback>
make_site_font_fallback(std::shared_ptr<const std::vector<ListedFace>> faces,
                        std::filesystem::path folder, bool bold);

} // namespace tessarin::platform
