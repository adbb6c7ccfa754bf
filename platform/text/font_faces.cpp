#include "platform/text/font_faces.h"

#include "platform/system/utf8_path.h"

namespace tessarin::platform {

FontFaces::FontFaces(TTF_Font* main, int height, bool bold, std::unique_ptr<FontFallback> fallback)
    : main_(main), height_(height), bold_(bold), fallback_(std::move(fallback)),
      shapes_(TTF_SetFontDirection(main, TTF_DIRECTION_LTR) == 0) {}

TTF_Font* FontFaces::face(int index) const {
    return index <= 0 || index > static_cast<int>(extra_.size())
               ? main_
               : extra_[static_cast<std::size_t>(index - 1)].get();
}

bool FontFaces::has_glyph(int index, char32_t character) const {
    return TTF_GlyphIsProvided32(face(index), character) != 0;
}

int FontFaces::face_for(char32_t character) {
    const auto known = by_character_.find(character);
    if (known != by_character_.end()) {
        return known->second;
    }
    int chosen = 0;
    if (!has_glyph(0, character) && fallback_) {
        for (const FallbackFace& file : fallback_->faces_for(character)) {
            const int index = open_face(file, character);
            if (index > 0) {
                chosen = index;
                break;
            }
        }
    }
    by_character_.emplace(character, chosen);
    return chosen;
}

int FontFaces::open_face(const FallbackFace& file, char32_t character) {
    auto [slot, added] = by_file_.try_emplace({utf8_of(file.path), file.index}, -1);
    if (added) {
        FontHandle font(TTF_OpenFontIndex(utf8_of(file.path).c_str(), height_, file.index));
        // A face of fixed bitmap sizes (colour emoji, say) opens at one of its own sizes,
        // which may be many times the wanted one: such a face is no use here.
        if (font && TTF_FontHeight(font.get()) > 2 * TTF_FontHeight(main_) + 2) {
            font.reset();
        }
        if (font) {
            if (bold_ && !file.bold) {
                TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
            }
            extra_.push_back(std::move(font));
            slot->second = static_cast<int>(extra_.size());
        }
    }
    // The system's list may promise more than SDL_ttf finds (a bitmap-only face, say).
    return slot->second > 0 && has_glyph(slot->second, character) ? slot->second : -1;
}

} // namespace tessarin::platform
