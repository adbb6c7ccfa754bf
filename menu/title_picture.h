#pragma once

// The start menu's title picture: loaded from its bitmap file and laid onto the window's
// background without its transparent colour.

#include "platform/loop/sdl_handles.h"

#include <SDL.h>
#include <filesystem>
#include <stdexcept>

namespace tessarin::menu {

// The title picture is missing or cannot be read; the text names the file.
class TitlePictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a bitmap file and returns it as XRGB8888 (SDL_PIXELFORMAT_RGB888).
// Throws TitlePictureError naming the file when it is missing or unreadable.
platform::SurfaceHandle load_title_picture(const std::filesystem::path& file);

// The picture's transparent colour: the colour of its bottom-left pixel.
SDL_Color transparent_colour_of(const SDL_Surface& picture);

// Copies an XRGB8888 picture to the top-left corner of an XRGB8888 target, clipped to the
// target, leaving the target's pixel wherever the picture's colour equals `key` exactly in
// red, green and blue.
void draw_without_key(const SDL_Surface& picture, SDL_Surface& target, SDL_Color key);

} // namespace tessarin::menu
