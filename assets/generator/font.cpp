/*
 * Asks fontconfig for a bold face with Arial's metrics, opens it with FreeType and turns its glyph
 * outlines into measurements and coverage bytes. Font::bold_sans checks the match and builds the
 * Impl that owns the FreeType library and face. Drawing then runs from load through mapped to
 * rasterise, with a stroker in between for render_stroke. The face has a single glyph slot,
 * refilled by each load, so even the const methods change shared state and one Font must not be
 * used by two threads at once.
 */
#include "assets/generator/font.h"

#include <algorithm>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <stdexcept>
#include <vector>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_STROKER_H

namespace tessarin::assets {
namespace {

constexpr const char* font_request = "Arial:bold";
constexpr const char* install_hint =
    "install the Debian package fonts-liberation2 (Liberation Sans Bold, metric-compatible "
    "with Arial Bold)";

// Holds copies, because fontconfig's strings live only as long as the pattern they came from. A
// field that could not be read stays empty or 0, which is below FC_WEIGHT_BOLD.
struct Match {
    std::string file;
    std::string family;
    std::string style;
    int weight = 0;
};

Match match_font() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        throw std::runtime_error("fontconfig could not load its configuration");
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(font_request));
    // Both substitutions have to run before FcFontMatch, which expects a pattern completed with
    // the configuration's rules and the defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is the closest installed font, which may be a quite different family, so bold_sans
    // still has to check the result.
    FcPattern* found = FcFontMatch(config, pattern, &result);
    Match match;
    if (found != nullptr) {
        FcChar8* text = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &text) == FcResultMatch) {
            match.file = reinterpret_cast<const char*>(text);
        }
        if (FcPatternGetString(found, FC_FAMILY, 0, &text) == FcResultMatch) {
            match.family = reinterpret_cast<const char*>(text);
        }
        if (FcPatternGetString(found, FC_STYLE, 0, &text) == FcResultMatch) {
            match.style = reinterpret_cast<const char*>(text);
        }
        FcPatternGetInteger(found, FC_WEIGHT, 0, &match.weight);
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return match;
}

bool arial_compatible(const std::string& family) {
    return family == "Arial" || family == "Liberation Sans" || family == "Arimo";
}

} // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string file;
    std::string description;

    // The face belongs to the library, so it has to go first. The null checks let a half-built
    // Impl be destroyed when bold_sans throws.
    ~Impl() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }

    // The glyph's outline in font units, owned by the face's glyph slot.
    FT_Outline& load(char32_t ch) const {
        // Index 0 means that the face has no glyph for the character. FT_LOAD_NO_SCALE keeps font
        // units, so no pixel size needs setting. The returned reference is good only until the
        // next load.
        const FT_UInt index = FT_Get_Char_Index(face, ch);
        if (index == 0 ||
            FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) !=
                0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            throw std::runtime_error(description + " has no outline for character " +
                                     std::to_string(static_cast<unsigned>(ch)));
        }
        return face->glyph->outline;
    }

    // A copy of the glyph's outline in 26.6 picture coordinates as FreeType's rasteriser
    // expects them for a `rows` high bitmap (y upwards from the bitmap's bottom edge).
    FT_Outline mapped(char32_t ch, const GlyphMapping& m, int rows) const {
        // The slot's own outline stays untouched; the caller releases the copy with
        // FT_Outline_Done.
        const FT_Outline& source = load(ch);
        FT_Outline copy{};
        if (FT_Outline_New(library, static_cast<FT_UInt>(source.n_points), source.n_contours,
                           &copy) != 0 ||
            FT_Outline_Copy(&source, &copy) != 0) {
            throw std::runtime_error("FreeType could not copy an outline");
        }
        // With offset_y 50, scale_y 0.02 and 60 rows, a point at y = 1000 lies at picture row 30
        // and is stored as (60 - 30) * 64 = 1920.
        for (int i = 0; i < copy.n_points; ++i) {
            const double x = m.scale_x * static_cast<double>(copy.points[i].x) + m.offset_x;
            const double y = m.offset_y - m.scale_y * static_cast<double>(copy.points[i].y);
            copy.points[i].x = std::lround(x * 64.0);
            copy.points[i].y = std::lround((static_cast<double>(rows) - y) * 64.0);
        }
        return copy;
    }

    // Draws into a scratch buffer, then keeps the larger byte per pixel: 200 over 90 stays 200.
    // Overlapping shapes thus never add up, and their order makes no difference. The positive
    // pitch puts the top row first, as in Coverage.
    void rasterise(FT_Outline& outline, Coverage& target) const {
        std::vector<std::uint8_t> buffer(target.values.size(), 0);
        FT_Bitmap bitmap{};
        bitmap.rows = static_cast<unsigned>(target.height);
        bitmap.width = static_cast<unsigned>(target.width);
        bitmap.pitch = target.width;
        bitmap.buffer = buffer.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        if (FT_Outline_Get_Bitmap(library, &outline, &bitmap) != 0) {
            throw std::runtime_error("FreeType could not render an outline");
        }
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            target.values[i] = std::max(target.values[i], buffer[i]);
        }
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;
Font::~Font() = default;

Font Font::bold_sans() {
    const Match match = match_font();
    if (match.file.empty() || !arial_compatible(match.family) || match.weight < FC_WEIGHT_BOLD) {
        throw std::runtime_error(
            std::string("no bold Arial-compatible font: fontconfig resolves '") + font_request +
            "' to " +
            (match.file.empty()
                 ? std::string("nothing")
                 : "'" + match.family + " " + match.style + "' (" + match.file + ")") +
            "; " + install_hint);
    }
    auto impl = std::make_unique<Impl>();
    impl->file = match.file;
    impl->description = match.family + " " + match.style;
    if (FT_Init_FreeType(&impl->library) != 0) {
        throw std::runtime_error("FreeType could not be initialised");
    }
    if (FT_New_Face(impl->library, match.file.c_str(), 0, &impl->face) != 0) {
        throw std::runtime_error("cannot open font file " + match.file + "; " + install_hint);
    }
    return Font(std::move(impl));
}

const std::string& Font::file() const {
    return impl_->file;
}
const std::string& Font::description() const {
    return impl_->description;
}

FontBox Font::ink_box(char32_t ch) const {
    FT_BBox box{};
    // Measures the curves themselves; control points may lie outside the ink and would give too
    // large a box.
    FT_Outline_Get_BBox(&impl_->load(ch), &box);
    return FontBox{static_cast<double>(box.xMin), static_cast<double>(box.yMin),
                   static_cast<double>(box.xMax), static_cast<double>(box.yMax)};
}

double Font::advance(char32_t ch) const {
    impl_->load(ch);
    return static_cast<double>(impl_->face->glyph->advance.x);
}

void Font::render_fill(char32_t ch, const GlyphMapping& mapping, Coverage& target) const {
    FT_Outline outline = impl_->mapped(ch, mapping, target.height);
    impl_->rasterise(outline, target);
    FT_Outline_Done(impl_->library, &outline);
}

void Font::render_stroke(char32_t ch, const GlyphMapping& mapping, double radius,
                         Coverage& target) const {
    FT_Outline outline = impl_->mapped(ch, mapping, target.height);
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(impl_->library, &stroker) != 0) {
        FT_Outline_Done(impl_->library, &outline);
        throw std::runtime_error("FreeType could not create a stroker");
    }
    // The radius is in 26.6 units as the outline is, so 1.5 pixels become 96. The miter limit of 0
    // plays no part with round joins.
    FT_Stroker_Set(stroker, std::lround(radius * 64.0), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Outline stroked{};
    FT_UInt points = 0;
    FT_UInt contours = 0;
    // The stroker can tell how much room its borders need only after parsing, so the outline is
    // allocated last. The chain stops at the first failure, and stroked owns memory only if ok is
    // true.
    const bool ok =
        FT_Stroker_ParseOutline(stroker, &outline, 0) == 0 &&
        FT_Stroker_GetCounts(stroker, &points, &contours) == 0 &&
        FT_Outline_New(impl_->library, points, static_cast<FT_Int>(contours), &stroked) == 0;
    if (ok) {
        // FT_Outline_New sets the counts to the full capacity, and the export appends behind what
        // the counts say is there, so they restart at 0.
        stroked.n_points = 0;
        stroked.n_contours = 0;
        FT_Stroker_Export(stroker, &stroked);
        impl_->rasterise(stroked, target);
        FT_Outline_Done(impl_->library, &stroked);
    }
    FT_Stroker_Done(stroker);
    FT_Outline_Done(impl_->library, &outline);
    if (!ok) {
        throw std::runtime_error("FreeType could not stroke an outline");
    }
}

} // namespace tessarin::assets
