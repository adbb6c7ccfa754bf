#include "platform/ui/message_box.h"

#include "platform/ui/utf8.h"

#include <cstdio>

namespace tessarin::platform {

void show_error_box(const std::string& title, const std::string& text, SDL_Window* parent) {
    const std::string clean_title = utf8::sanitize(title);
    const std::string clean_text = utf8::sanitize(text);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, clean_title.c_str(), clean_text.c_str(),
                                 parent) != 0) {
        std::fprintf(stderr, "%s: %s\n", clean_title.c_str(), clean_text.c_str());
    }
}

} // namespace tessarin::platform
