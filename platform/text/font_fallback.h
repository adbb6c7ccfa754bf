#pragma once

// Where a font finds the characters it lacks: the system's choice of other installed faces
// that have them. One implementation per system; where the system offers no lookup, the
// fallback finds nothing and such characters show as the font's missing-glyph box.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tessarin::platform {

struct FallbackFace {
    std::filesystem::path path;
    int index = 0;     // the face inside a collection file (.ttc)
    bool bold = false; // the face itself is bold
};

class FontFallback {
public:
    virtual ~FontFallback() = default;
    // Installed faces that have the character, best first (the ones closest to the wanted
    // family and weight); empty when no installed face has it.
    virtual std::vector<FallbackFace> faces_for(char32_t character) = 0;
};

// The system's fallback for fonts of the family and weight. Never throws: without a working
// lookup it returns a fallback that finds nothing.
std::unique_ptr<FontFallback> make_font_fallback(const std::string& family, bool bold);

} // namespace tessarin::platform
