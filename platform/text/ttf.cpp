#include "platform/text/ttf.h"

#include "platform/loop/sdl_init.h"

namespace tessarin::platform {

TtfLibrary::TtfLibrary() {
    if (TTF_Init() != 0) {
        throw SdlError("Cannot start SDL_ttf");
    }
}

TtfLibrary::~TtfLibrary() {
    TTF_Quit();
}

} // namespace tessarin::platform
