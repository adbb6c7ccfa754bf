#include "platform/text/font_fallback.h"

#include <fontconfig/fontconfig.h>

namespace tessarin::platform {

namespace {

// fontconfig's sorted list of all installed faces for the family (its own fallback order),
// taken once; each lookup then only reads the faces' character sets.
class FontconfigFallback : public FontFallback {
public:
    FontconfigFallback(std::string family, bool bold) : family_(std::move(family)), bold_(bold) {}
    ~FontconfigFallback() override {
        if (sorted_ != nullptr) {
            FcFontSetDestroy(sorted_);
        }
    }
    FontconfigFallback(const FontconfigFallback&) = delete;
    FontconfigFallback& operator=(const FontconfigFallback&) = delete;

    std::vector<FallbackFace> faces_for(char32_t character) override {
        std::vector<FallbackFace> found;
        const FcFontSet* set = sorted();
        if (set == nullptr) {
            return found;
        }
        constexpr std::size_t enough = 3; // a few candidates, should one fail to open
        for (int i = 0; i < set->nfont && found.size() < enough; ++i) {
            FcPattern* face = set->fonts[i];
            FcCharSet* charset = nullptr;
            FcChar8* file = nullptr;
            FcBool scalable = FcTrue;
            FcPatternGetBool(face, FC_SCALABLE, 0, &scalable);
            if (scalable == FcFalse ||
                FcPatternGetCharSet(face, FC_CHARSET, 0, &charset) != FcResultMatch ||
                FcCharSetHasChar(charset, character) == FcFalse ||
                FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch) {
                continue;
            }
            FallbackFace candidate;
            candidate.path = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(face, FC_INDEX, 0, &candidate.index);
            int weight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(face, FC_WEIGHT, 0, &weight);
            candidate.bold = weight >= FC_WEIGHT_DEMIBOLD;
            found.push_back(std::move(candidate));
        }
        return found;
    }

private:
    const FcFontSet* sorted() {
        if (tried_) {
            return sorted_;
        }
        tried_ = true;
        if (FcInit() == FcFalse) {
            return nullptr;
        }
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold_ ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // Not trimmed: a face that adds nothing to the ones before it may still be the only
        // one of them that opens.
        sorted_ = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
        return sorted_;
    }

    std::string family_;
    bool bold_;
    bool tried_ = false;
    FcFontSet* sorted_ = nullptr;
};

} // namespace

std::unique_ptr<FontFallback> make_font_fallback(const std::string& family, bool bold) {
    return std::make_unique<FontconfigFallback>(family, bold);
}

} // namespace tessarin::platform
