#include "platform/ui/font.h"

#include "platform/ui/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <vector>

namespace tessarin::platform {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

std::vector<std::string> families_of(FcPattern* pattern) {
    std::vector<std::string> result;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        result.emplace_back(reinterpret_cast<const char*>(value));
    }
    return result;
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

namespace {

// The pattern asking for the family, with fontconfig's substitutions applied.
Pattern wanted_pattern(const std::string& family, bool bold, const std::string& wanted) {
    if (FcInit() == FcFalse) {
        throw FontError("Cannot find the font \"" + wanted + "\": fontconfig cannot start");
    }
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

Pattern best_match(FcPattern* pattern, const std::string& wanted) {
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern, &result));
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
        throw FontError("The font \"" + wanted + "\" is not installed (no font at all found)");
    }
    return match;
}

FontFile file_of(FcPattern* match, const std::string& family) {
    FcChar8* file = nullptr;
    FcPatternGetString(match, FC_FILE, 0, &file);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    const std::vector<std::string> matched = families_of(match);
    FontFile found;
    found.path = reinterpret_cast<const char*>(file);
    found.family = matched.empty() ? family : matched.front();
    found.bold = weight >= FC_WEIGHT_DEMIBOLD;
    return found;
}

} // namespace

FontFile find_font_file(const std::string& family, bool bold) {
    const std::string wanted = family + (bold ? " bold" : "");
    const Pattern pattern = wanted_pattern(family, bold, wanted);

    // The families fontconfig puts in the family's place with a strong binding: the family
    // itself and its metric-compatible stand-ins. Weakly bound ones are mere fallbacks.
    std::vector<std::string> accepted;
    FcPatternIter iter;
    if (FcPatternFindIter(pattern.get(), &iter, FC_FAMILY) == FcTrue) {
        const int count = FcPatternIterValueCount(pattern.get(), &iter);
        for (int i = 0; i < count; ++i) {
            FcValue value{};
            FcValueBinding binding = FcValueBindingWeak;
            if (FcPatternIterGetValue(pattern.get(), &iter, i, &value, &binding) == FcResultMatch &&
                value.type == FcTypeString && binding != FcValueBindingWeak) {
                accepted.emplace_back(reinterpret_cast<const char*>(value.u.s));
            }
        }
    }

    const Pattern match = best_match(pattern.get(), wanted);
    const std::vector<std::string> matched = families_of(match.get());
    const bool related = std::any_of(matched.begin(), matched.end(), [&](const std::string& m) {
        return std::any_of(accepted.begin(), accepted.end(),
                           [&](const std::string& a) { return same_name(a, m); });
    });
    if (!related) {
        throw FontError("The font \"" + wanted +
                        "\" is not installed, nor a font that can stand in for it "
                        "(for Arial: Liberation Sans, package fonts-liberation2)");
    }
    return file_of(match.get(), family);
}

FontFile find_any_font_file(const std::string& family, bool bold) {
    const std::string wanted = family + (bold ? " bold" : "");
    const Pattern pattern = wanted_pattern(family, bold, wanted);
    const Pattern match = best_match(pattern.get(), wanted);
    return file_of(match.get(), family);
}

Font::Font(const FontSpec& wanted) : height_(wanted.height) {
    const FontFile file = find_font_file(wanted.family, wanted.bold);
    font_.reset(TTF_OpenFont(file.path.c_str(), wanted.height));
    if (!font_) {
        throw FontError("Cannot open the font file " + file.path.string() + " for \"" +
                        wanted.family + "\": " + TTF_GetError());
    }
    if (wanted.bold && !file.bold) {
        TTF_SetFontStyle(font_.get(), TTF_STYLE_BOLD);
    }
    faces_ = std::make_unique<FontFaces>(font_.get(), height_, wanted.bold,
                                         make_font_fallback(wanted.family, wanted.bold));
}

Font::Font(const std::filesystem::path& file, int height, bool embolden) : height_(height) {
    font_.reset(TTF_OpenFont(file.c_str(), height));
    if (!font_) {
        throw FontError("Cannot open the font file " + file.string() + ": " + TTF_GetError());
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
