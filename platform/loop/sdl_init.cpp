#include "platform/loop/sdl_init.h"

#include <cstring>

namespace tessarin::platform {

namespace {

std::string with_sdl_message(std::string_view what) {
    std::string text(what);
    const char* detail = SDL_GetError();
    if (detail != nullptr && *detail != '\0') {
        text += ": ";
        text += detail;
    }
    return text;
}

} // namespace

bool video_is_headless() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "offscreen") == 0;
}

SdlError::SdlError(std::string_view what) : std::runtime_error(with_sdl_message(what)) {}

SdlSubsystems::SdlSubsystems(Uint32 flags) : flags_(flags) {
    if (SDL_InitSubSystem(flags_) != 0) {
        throw SdlError("Cannot start SDL");
    }
}

SdlSubsystems::~SdlSubsystems() {
    SDL_QuitSubSystem(flags_);
}

} // namespace tessarin::platform
