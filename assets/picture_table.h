#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::assets {

// One line of pictures.txt: a named picture item of the game screen's picture set.
struct PictureEntry {
    std::string name;       // the key the game asks for ("1", "-11", "zeiger", "leer", "metall")
    std::string file;       // BMP file name inside the picture directory
    int pattern_width = 0;  // frame width; 0 means the picture's own width
    int pattern_height = 0; // frame height; 0 means the picture's own height
    bool transparent = false;
    std::uint32_t key = 0; // colour key as 0x00BBGGRR
};

// File name of the item table inside the picture directory.
inline constexpr std::string_view picture_table_file = "pictures.txt";

// Reads the table: one item per line, fields separated by single spaces
// ("name file pattern_width pattern_height transparent key"); empty lines and lines
// starting with '#' are skipped. Throws std::runtime_error naming the line on bad input.
std::vector<PictureEntry> read_picture_table(std::istream& in);

// One table line for the entry, without the line break.
std::string format_picture_entry(const PictureEntry& entry);

} // namespace tessarin::assets
