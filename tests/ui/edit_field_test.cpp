#include "platform/ui/edit_field.h"
#include "tests/ui/offscreen_video.h"
#include "tests/ui/surface_test_util.h"

#include <gtest/gtest.h>

namespace tessarin::platform {
namespace {

using namespace testing;

SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    return event;
}

SDL_Event click(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

class EditFieldTest : public OffscreenVideo {
protected:
    EditField make(std::string_view initial) {
        EditFieldStyle style;
        style.font = fonts.get({"Arial", true, 13});
        style.background = SDL_Color{0, 128, 0, 255};
        return EditField(rect, initial, style);
    }

    FontCache fonts;
    SDL_Rect rect{300, 280, 121, 17};
};

TEST_F(EditFieldTest, KeysEditTheText) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::string text;
        std::size_t caret;
    };
    const std::vector<Case> cases = {
        {"typing at the start", {text("X")}, "XSpieler 1", 1},
        {"end then typing", {key(SDLK_END), text("\xC3\x9C")}, "Spieler 1\xC3\x9C", 11},
        {"backspace at the end", {key(SDLK_END), key(SDLK_BACKSPACE)}, "Spieler ", 8},
        {"delete at the start", {key(SDLK_DELETE)}, "pieler 1", 0},
        {"right, right, home", {key(SDLK_RIGHT), key(SDLK_RIGHT), key(SDLK_HOME)}, "Spieler 1", 0},
        {"left from the end", {key(SDLK_END), key(SDLK_LEFT)}, "Spieler 1", 8},
        {"ctrl+a and typing replaces all", {key(SDLK_a, KMOD_LCTRL), text("Eva")}, "Eva", 3},
        {"shift+end selects, delete removes",
         {key(SDLK_RIGHT), key(SDLK_END, KMOD_LSHIFT), key(SDLK_DELETE)},
         "S",
         1},
        {"copy all, end, paste",
         {key(SDLK_a, KMOD_LCTRL), key(SDLK_c, KMOD_LCTRL), key(SDLK_END), key(SDLK_v, KMOD_RCTRL)},
         "Spieler 1Spieler 1",
         18},
        {"cut all, paste twice",
         {key(SDLK_a, KMOD_LCTRL), key(SDLK_x, KMOD_LCTRL), key(SDLK_v, KMOD_LCTRL),
          key(SDLK_v, KMOD_LCTRL)},
         "Spieler 1Spieler 1",
         18},
        {"a plain letter key is left to text input", {key(SDLK_a)}, "Spieler 1", 0},
    };
    for (const Case& c : cases) {
        EditField field = make("Spieler 1");
        field.set_focus(true);
        for (const SDL_Event& event : c.events) {
            field.handle_event(event);
        }
        EXPECT_EQ(field.text(), c.text) << c.name;
        EXPECT_EQ(field.state().caret(), c.caret) << c.name;
    }
}

TEST_F(EditFieldTest, PasteTakesTheFirstLineOfTheClipboard) {
    SDL_SetClipboardText("Anna\nBerta");
    EditField field = make("");
    field.set_focus(true);
    EXPECT_TRUE(field.handle_event(key(SDLK_v, KMOD_LCTRL)));
    EXPECT_EQ(field.text(), "Anna");
}

TEST_F(EditFieldTest, WithoutFocusKeysAndTextAreIgnoredAndTabIsLeftToTheForm) {
    EditField field = make("abc");
    EXPECT_FALSE(field.handle_event(text("x")));
    EXPECT_FALSE(field.handle_event(key(SDLK_BACKSPACE)));
    EXPECT_EQ(field.text(), "abc");
    field.set_focus(true);
    EXPECT_FALSE(field.handle_event(key(SDLK_TAB)));
    field.set_visible(false);
    EXPECT_FALSE(field.has_focus());
    EXPECT_FALSE(field.handle_event(click(rect.x + 5, rect.y + 5)));
}

TEST_F(EditFieldTest, AClickPlacesTheCaretAtTheNearestCharacter) {
    EditField field = make("WWWW");
    const int w = fonts.get({"Arial", true, 13})->text_width("W");
    EXPECT_TRUE(field.handle_event(click(rect.x + 1 + 2 * w + 1, rect.y + 5)));
    EXPECT_EQ(field.state().caret(), 2U);
    EXPECT_TRUE(field.handle_event(click(rect.x + rect.w - 1, rect.y + 5)));
    EXPECT_EQ(field.state().caret(), 4U);
    EXPECT_FALSE(field.handle_event(click(rect.x - 1, rect.y + 5)));
}

TEST_F(EditFieldTest, LongTextScrollsToKeepTheCaretInsideAndNeverDrawsOutside) {
    SurfaceHandle target = make_surface(640, 480);
    const Uint32 sentinel = SDL_MapRGB(target->format, 255, 0, 255);
    EditField field = make(std::string(200, 'M'));
    field.set_focus(true);
    const std::chrono::milliseconds shown{0};
    for (const SDL_Keycode where : {SDLK_END, SDLK_HOME, SDLK_END}) {
        field.handle_event(key(where));
        ASSERT_TRUE(field.caret_shown(shown));
        const SDL_Rect caret = field.caret_rect();
        EXPECT_GE(caret.x, rect.x);
        EXPECT_LT(caret.x, rect.x + rect.w);
        SDL_FillRect(target.get(), nullptr, sentinel);
        field.draw(*target, shown);
        EXPECT_EQ(changed_outside(*target, rect, sentinel), 0);
        const SDL_Color c = colour_at(*target, caret.x, caret.y + caret.h / 2);
        EXPECT_EQ(std::tuple(c.r, c.g, c.b), std::tuple(255, 255, 255));
    }
}

TEST_F(EditFieldTest, CaretBlinksOnlyWhileFocused) {
    EditField field = make("a");
    EXPECT_FALSE(field.caret_shown(std::chrono::milliseconds(SDL_GetTicks64())));
    field.set_focus(true);
    const std::chrono::milliseconds now(SDL_GetTicks64());
    EXPECT_TRUE(field.caret_shown(now));
    EXPECT_FALSE(field.caret_shown(now + std::chrono::milliseconds(600)));
    EXPECT_TRUE(field.caret_shown(now + std::chrono::milliseconds(1100)));
}

} // namespace
} // namespace tessarin::platform
