#pragma once

#include <SDL.h>
#include <memory>

namespace tessarin::platform {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const noexcept { SDL_FreeSurface(surface); }
};

// Owns an SDL_Surface and frees it with SDL_FreeSurface.
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

} // namespace tessarin::platform
