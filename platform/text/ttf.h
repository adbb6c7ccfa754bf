#pragma once

// SDL_ttf's start-up and its font handle.

#include <SDL_ttf.h>
#include <memory>

namespace tessarin::platform {

// Starts SDL_ttf for its lifetime (SDL_ttf counts nested starts).
class TtfLibrary {
public:
    TtfLibrary();
    ~TtfLibrary();
    TtfLibrary(const TtfLibrary&) = delete;
    TtfLibrary& operator=(const TtfLibrary&) = delete;
};

struct FontDeleter {
    void operator()(TTF_Font* font) const noexcept { TTF_CloseFont(font); }
};

using FontHandle = std::unique_ptr<TTF_Font, FontDeleter>;

} // namespace tessarin::platform
