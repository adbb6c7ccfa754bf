#pragma once

// Windows: where a font finds the characters it lacks. First the faces Windows itself links to
// the font for them (its font-linking list, which GDI and Uniscribe follow too), then the
// installed font files, the system's and the user's, read for the characters they have.

#include "platform/text/font_fallback.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::platform {

struct LinkedFace {
    std::filesystem::path file;
    std::string family; // which face of a collection file; empty: its first face

    bool operator==(const LinkedFace&) const = default;
};

// One entry of a font-linking list, "MSGOTHIC.TTC,MS UI Gothic" or "SIMSUN.TTC,SimSun,128,96"
// (the figures scale the face, which is not done here). A bare file name is a file in
// `system_fonts`. Nothing for an entry without a file name.
std::optional<LinkedFace> parse_font_link(std::wstring_view entry,
                                          const std::filesystem::path& system_fonts);

// The family's font-linking list from the registry
// (HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink), parsed; empty when
// the family has none.
std::vector<LinkedFace> font_links(const std::string& family,
                                   const std::filesystem::path& system_fonts);

// The folders of installed fonts: %WINDIR%\Fonts, then the user's own
// (%LOCALAPPDATA%\Microsoft\Windows\Fonts).
std::vector<std::filesystem::path> installed_font_folders();

// A fallback that offers the linked faces that have a character, then the faces of the font
// files in the folders (listed on first need): upright faces of the wanted weight first, then
// of the other weight, italic ones last, each kind by folder and file name.
std::unique_ptr<FontFallback> make_font_fallback_from(std::vector<LinkedFace> links,
                                                      std::vector<std::filesystem::path> folders,
                                                      bool bold);

} // namespace tessarin::platform
