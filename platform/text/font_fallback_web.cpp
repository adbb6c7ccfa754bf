#include "platform/text/font_fallback.h"

namespace tessarin::platform {

namespace {

// The browser: no other faces to turn to yet; characters the font lacks show as its
// missing-glyph box.
class NoFallback final : public FontFallback {
public:
    std::vector<FallbackFace> faces_for(char32_t) override { return {}; }
};

} // namespace

std::unique_ptr<FontFallback> make_font_fallback(const std::string&, bool) {
    return std::make_unique<NoFallback>();
}

} // namespace tessarin::platform
