#pragma once

// The browser: the list of fallback faces the program brings, with the characters each has.
// The list is written when the program is built (one face a line: its file, its index in the
// file, whether it is bold, then the characters it has as hexadecimal ranges, for example
// "DejaVuSans.ttf 0 0 20-7e a0-2e9 2ec"), so that a face's file need not be at hand to know
// whether it has a character.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarin::platform {

struct ListedFace {
    std::string file; // a plain file name
    int index = 0;    // the face inside a collection file (.ttc)
    bool bold = false;
    std::vector<std::pair<char32_t, char32_t>> ranges; // first and last character, in order

    bool has(char32_t character) const;
};

// The faces in the list's order, from the list's text. A line that cannot be read (a file name
// with a folder in it, a range out of order) is left out.
std::vector<ListedFace> parse_face_list(std::string_view text);

// The faces that have the character, best first: those of the wanted weight, then the others,
// each in the list's order; at most `most`.
std::vector<const ListedFace*> faces_with(const std::vector<ListedFace>& faces, char32_t character,
                                          bool bold, std::size_t most);

} // namespace tessarin::platform
