#pragma once

// The faces one font draws with: its own, then faces of other installed fonts for the
// characters it lacks, opened at the same size on first need. Which face draws a character
// is looked up once per character and remembered, so drawing asks the system nothing after
// a character has been seen once.

#include "platform/text/font_fallback.h"
#include "platform/text/ttf.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessarin::platform {

class FontFaces {
public:
    FontFaces(TTF_Font* main, int height, bool bold, std::unique_ptr<FontFallback> fallback);

    // The face that draws the character: 0 is the font's own face. A character that no
    // installed face has gets face 0, which draws its missing-glyph box.
    int face_for(char32_t character);
    bool has_glyph(int face, char32_t character) const;
    TTF_Font* face(int index) const;
    // Whether SDL_ttf shapes text (built with HarfBuzz): then it orders and joins the letters
    // of a right-to-left run itself; otherwise the run's characters are reversed here.
    bool shapes_text() const { return shapes_; }

private:
    int open_face(const FallbackFace& file, char32_t character);

    TTF_Font* main_;
    int height_;
    bool bold_;
    std::unique_ptr<FontFallback> fallback_;
    std::vector<FontHandle> extra_;                      // face k is extra_[k - 1]
    std::map<std::pair<std::string, int>, int> by_file_; // -1: cannot be opened
    std::unordered_map<char32_t, int> by_character_;
    bool shapes_;
};

} // namespace tessarin::platform
