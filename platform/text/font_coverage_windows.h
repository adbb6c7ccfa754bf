#pragma once

// Windows: which characters the faces of a font file have. Windows keeps no index of this that
// a program can read cheaply (fontconfig's cache on Linux), so each file is read once with
// FreeType when first asked about and remembered for the program's life.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tessarin::platform {

struct FaceCoverage {
    int index = 0;      // the face inside a collection file (.ttc)
    std::string family; // the face's own family name
    bool bold = false;
    bool italic = false; // italic or oblique
    // The characters the face maps to glyphs: sorted, disjoint [first, last] ranges.
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool has(char32_t character) const;
};

// The scalable faces of the file that map Unicode characters; empty when FreeType cannot read
// it. Read on the first call for the file, then remembered; safe to call from any thread.
const std::vector<FaceCoverage>& faces_in_file(const std::filesystem::path& file);

} // namespace tessarin::platform
