#include "platform/text/font.h"

#include "platform/system/utf8_path.h"
#include "platform/text/utf8.h"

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
    faces_ = std::make_unique<FontFaces>(font_.get(), height_, wanted.bold,
                                         make_font_fallback(wanted.family, wanted.bold));
}

Font::Font(const std::filesystem::path& file, int height, bool embolden) : height_(height) {
    font_.reset(TTF_OpenFont(utf8_of(file).c_str(), height));
    if (!font_) {
        throw FontError("Cannot open the font file " + utf8_of(file) + ": " + TTF_GetError());
    }
    if (embolden) {
        TTF_SetFontStyle(font_.get(), TTF_STYLE_BOLD);
    }
    faces_ = std::make_unique<FontFaces>(font_.get(), height_, embolden,
                                         make_font_fallback("sans-serif", embolden));
}

int Font::line_height() const {
    return TTF_FontHeight(font_.get());
}

const TextLine& Font::line(std::string_view text) const {
    // Widgets ask about the same text several times a frame: the last layout is kept.
    if (!last_line_ || last_line_->text() != text) {
        last_line_.emplace(*faces_, text);
    }
    return *last_line_;
}

int Font::text_width(std::string_view text) const {
    return text.empty() ? 0 : line(text).width();
}

int Font::caret_x(std::string_view text, std::size_t offset) const {
    return text.empty() ? 0 : line(text).caret_x(offset);
}

std::size_t Font::boundary_at(std::string_view text, int x) const {
    return text.empty() ? 0 : line(text).boundary_at(x);
}

std::vector<TextSpan> Font::spans(std::string_view text, std::size_t first,
                                  std::size_t second) const {
    return text.empty() ? std::vector<TextSpan>{} : line(text).spans(first, second);
}

SurfaceHandle Font::render(std::string_view text, SDL_Color colour) const {
    return text.empty() ? nullptr : line(text).render(colour).surface;
}

RenderedText Font::render_part(std::string_view text, SDL_Color colour, int from, int width) const {
    return text.empty() ? RenderedText{} : line(text).render(colour, from, width);
}

std::shared_ptr<const Font> FontCache::get(const FontSpec& wanted) {
    auto& slot = fonts_[wanted];
    if (!slot) {
        slot = std::make_shared<const Font>(wanted);
    }
    return slot;
}

} // namespace tessarin::platform
