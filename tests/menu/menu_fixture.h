#pragma once

#include "menu/menu.h"
#include "tests/platform/support/offscreen_video.h"

#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tessarin::menu::testing {

inline const std::filesystem::path title_picture =
    std::filesystem::path(TESSARIN_PICTURE_DIR) / "title.bmp";

inline SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

inline SDL_Event text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    return event;
}

inline SDL_Point centre(const SDL_Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// One handed-over start: what the game screen was given, and what it saw when it was shown.
struct Handover {
    int anzahl = 0;
    std::string name1;
    std::string name2;
};

// A start menu in a headless application that records what it hands to the game screen.
class MenuTest : public platform::testing::OffscreenVideo {
protected:
    MenuTest() { app.set_activity(platform::Activity::always_active); }

    MenuSettings settings(std::string url = {}) {
        MenuSettings s;
        s.title_picture = title_picture;
        s.home_page_url = std::move(url);
        s.show_game = [this] {
            calls.push_back("show_game");
            menu_visible_at_show_game = menu->visible();
            name2_at_show_game = menu->name2;
        };
        s.spieler_setzen = [this](int anzahl, const std::string& n1, const std::string& n2) {
            calls.push_back("spieler_setzen");
            handed.push_back({anzahl, n1, n2});
        };
        return s;
    }

    void make(std::string url = {}) { menu = std::make_unique<TForm2>(app, settings(url)); }

public:
    void send(const SDL_Event& event) { menu->handle_event(event); }
    // A left click: the button goes down and up at the same point.
    void click(SDL_Point at) {
        send(mouse(SDL_MOUSEBUTTONDOWN, at.x, at.y));
        send(mouse(SDL_MOUSEBUTTONUP, at.x, at.y));
    }
    void click(const platform::Label& label) { click(centre(label.rect())); }
    void type(const char* utf8) { send(text(utf8)); }
    void press(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        send(key(SDL_KEYDOWN, sym, mod));
        send(key(SDL_KEYUP, sym, mod));
    }

    platform::Application app{"Tessarin"};
    std::unique_ptr<TForm2> menu;
    std::vector<std::string> calls;
    std::vector<Handover> handed;
    bool menu_visible_at_show_game = true;
    std::string name2_at_show_game;
};

} // namespace tessarin::menu::testing
