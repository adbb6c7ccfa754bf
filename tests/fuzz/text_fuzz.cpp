// Drives an edit field with arbitrary keys and typed text, then shows its text (and the raw
// input itself) in a label: any bytes, ill-formed UTF-8, very long text, right-to-left
// scripts, emoji and control characters must never crash or upset the sanitizers.
//
// The input is a list of commands, one byte each followed by its operands:
//   0 text n bytes...   typed text (SDL_TEXTINPUT, at most 31 bytes, ends at a NUL)
//   1 key mods          a key from kKeys, with shift/ctrl/num-lock from the mod bits
//   2 x y               left click at (x, y) within or beside the field; y bit 7: shift held
//   3 n bytes... k      set_text of the n bytes repeated k * 40 times (up to 10,000 and more)
//   4 n bytes...        the clipboard's text, for a later paste
//   5                   focus on or off
//   6 t                 draw at t * 100 ms
// Unknown command bytes are skipped; a command cut short by the input's end is dropped.

#include "platform/controls/edit_field.h"
#include "platform/controls/label.h"
#include "platform/loop/sdl_init.h"
#include "platform/text/font.h"

#include <SDL.h>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace tessarin::platform;

constexpr std::array<SDL_Keycode, 16> kKeys = {
    SDLK_BACKSPACE, SDLK_DELETE, SDLK_LEFT, SDLK_RIGHT, SDLK_KP_4, SDLK_KP_6, SDLK_HOME,   SDLK_END,
    SDLK_INSERT,    SDLK_a,      SDLK_v,    SDLK_c,     SDLK_x,    SDLK_TAB,  SDLK_RETURN, SDLK_z};

constexpr SDL_Rect kFieldRect{10, 10, 145, 21};

// SDL, SDL_ttf and the font live for the whole fuzzing run.
struct Environment {
    Environment() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        video = std::make_unique<SdlSubsystems>(SDL_INIT_VIDEO);
        font = std::make_shared<const Font>(FontSpec{"Arial", false, 13});
        target.reset(SDL_CreateRGBSurfaceWithFormat(0, 200, 60, 32, SDL_PIXELFORMAT_RGB888));
        if (!target) {
            std::fprintf(stderr, "cannot create the target surface: %s\n", SDL_GetError());
            std::abort();
        }
    }
    std::unique_ptr<SdlSubsystems> video;
    std::shared_ptr<const Font> font;
    SurfaceHandle target;
};

Environment& environment() {
    static Environment env;
    return env;
}

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool has(std::size_t n) const { return size_ - pos_ >= n; }
    std::uint8_t byte() { return data_[pos_++]; }
    std::string_view bytes(std::size_t n) {
        const std::string_view out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

SDL_Event text_event(std::string_view bytes) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    const std::size_t n = std::min(bytes.size(), sizeof e.text.text - 1);
    bytes.copy(e.text.text, n);
    e.text.text[n] = '\0';
    return e;
}

SDL_Event key_event(std::uint8_t which, std::uint8_t mods) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = kKeys[which % kKeys.size()];
    e.key.keysym.mod =
        static_cast<Uint16>(((mods & 1) != 0 ? KMOD_LSHIFT : 0) |
                            ((mods & 2) != 0 ? KMOD_LCTRL : 0) | ((mods & 4) != 0 ? KMOD_NUM : 0));
    return e;
}

SDL_Event click_event(std::uint8_t x, std::uint8_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x; // 0..255: inside the field and to either side of it
    e.button.y = kFieldRect.y + (y & 0x1F);
    SDL_SetModState((y & 0x80) != 0 ? KMOD_LSHIFT : KMOD_NONE);
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Environment& env = environment();
    SDL_SetClipboardText("");
    SDL_SetModState(KMOD_NONE);
    EditField field(kFieldRect, "", EditFieldStyle{env.font});
    field.set_focus(true);

    Reader in(data, size);
    while (in.has(1)) {
        switch (in.byte()) {
        case 0: {
            if (!in.has(1)) {
                break;
            }
            const std::size_t n = in.byte() % 32;
            if (in.has(n)) {
                field.handle_event(text_event(in.bytes(n)));
            }
            break;
        }
        case 1:
            if (in.has(2)) {
                const std::uint8_t which = in.byte();
                field.handle_event(key_event(which, in.byte()));
            }
            break;
        case 2:
            if (in.has(2)) {
                const std::uint8_t x = in.byte();
                field.handle_event(click_event(x, in.byte()));
            }
            break;
        case 3: {
            if (!in.has(1)) {
                break;
            }
            const std::size_t n = in.byte();
            if (!in.has(n + 1)) {
                break;
            }
            const std::string_view piece = in.bytes(n);
            const int times = 1 + in.byte() * 40;
            std::string text;
            for (int i = 0; i < times && text.size() < 40'000; ++i) {
                text += piece;
            }
            field.set_text(text);
            break;
        }
        case 4: {
            if (!in.has(1)) {
                break;
            }
            const std::size_t n = in.byte();
            if (in.has(n)) {
                const std::string clip(in.bytes(n));
                SDL_SetClipboardText(clip.c_str());
            }
            break;
        }
        case 5:
            field.set_focus(!field.has_focus());
            break;
        case 6:
            if (in.has(1)) {
                field.draw(*env.target, std::chrono::milliseconds(in.byte() * 100));
                (void)field.caret_rect();
            }
            break;
        default:
            break;
        }
    }
    field.draw(*env.target, std::chrono::milliseconds(0));

    // The field's text in a label, then the raw input as it stands.
    Label label(SDL_Rect{10, 35, 180, 20}, field.text(), LabelStyle{env.font});
    label.draw(*env.target);
    (void)label.preferred_size();
    label.set_text(std::string_view(reinterpret_cast<const char*>(data), size));
    label.draw(*env.target);
    (void)label.preferred_size();
    return 0;
}
