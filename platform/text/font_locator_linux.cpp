// Linux: fonts by family name through fontconfig, which also knows the metric-compatible
// stand-ins of the common Windows families.

#include "platform/text/font.h"
#include "platform/text/font_names.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <string_view>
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
                           [&](const std::string& a) { return same_family_name(a, m); });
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

} // namespace tessarin::platform
