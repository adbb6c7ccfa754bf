#include "platform/ui/font.h"

#include "platform/ui/utf8.h"
#include "platform/utf8_path.h"

namespace tessarin::platform {

Font::Font(const FontSpec& wanted) : height_(wanted.height) {
    const FontFile file = find_font_file(wanted.family, wanted.bold);
    font_.reset(TTF_OpenFont(utf8_of(file.path).c_str(), wanted.height));
    if (!font_) {
        throw FontError("Cannot open the font file " + utf8_of(file.path) + " for \"" +
                        wanted.family + "\": " + TTF_GetError());
    }
    if (wanted.bold && !file.bold) {
        TTF_SetFontStyle(font_.get(), TTF_STYLE_BOLD);
    }
}

Font::Font(const std::filesystem::path& file, int height, bool embolden) : height_(height) {
    font_.reset(TTF_OpenFont(utf8_of(file).c_str(), height));
    if (!font_) {
        throw FontError("Cannot open the font file " + utf8_of(file) + ": " + TTF_GetError());
    }
    if (embolden) {
        TTF_SetFontStyle(font_.get(), TTF_STYLE_BOLD);
    }
}

int Font::line_height() const {
    return TTF_FontHeight(font_.get());
}

int Font::text_width(std::string_view text) const {
    if (text.empty()) {
        return 0;
    }
    const std::string copy(text);
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(font_.get(), copy.c_str(), &w, &h) != 0) {
        return 0;
    }
    return w;
}

std::size_t Font::boundary_at(std::string_view text, int x) const {
    if (x <= 0 || text.empty()) {
        return 0;
    }
    const std::string copy(text);
    int extent = 0;
    int count = 0;
    if (TTF_MeasureUTF8(font_.get(), copy.c_str(), x, &extent, &count) != 0) {
        return 0;
    }
    // `count` characters lie wholly left of x; the next one may be nearer by its left edge.
    std::size_t before = utf8::offset_after(text, static_cast<std::size_t>(count));
    if (before >= text.size()) {
        return text.size();
    }
    const std::size_t after = utf8::next_boundary(text, before);
    const int left = text_width(text.substr(0, before));
    const int right = text_width(text.substr(0, after));
    return (x - left) <= (right - x) ? before : after;
}

SurfaceHandle Font::render(std::string_view text, SDL_Color colour) const {
    if (text.empty()) {
        return nullptr;
    }
    const std::string copy(text);
    return SurfaceHandle(TTF_RenderUTF8_Blended(font_.get(), copy.c_str(), colour));
}

std::shared_ptr<const Font> FontCache::get(const FontSpec& wanted) {
    auto& slot = fonts_[wanted];
    if (!slot) {
        slot = std::make_shared<const Font>(wanted);
    }
    return slot;
}

} // namespace tessarin::platform
