/*
 * Drives an EditField with hand-built SDL events and checks its text, its caret and selection, and
 * the pixels it draws. The fixture supplies the fonts, one fixed rectangle and a known background
 * colour; each test makes its own field, feeds it through handle_event() and, where looks matter,
 * draws it to an off-screen surface. Expected caret positions are computed with the same font the
 * field uses, with the text starting one pixel inside the rectangle. Offsets into the text are
 * bytes of UTF-8, not characters.
 */
#include "platform/controls/edit_field.h"
#include "platform/text/utf8.h"
#include "tests/platform/support/offscreen_video.h"
#include "tests/platform/support/surface_test_util.h"
#include "tests/platform/support/world_names.h"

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
    // The event holds a fixed-size array, so longer text would be cut off; the tests send at most
    // a few characters per event.
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    return event;
}

SDL_Event click(int x, int y) {
    SDL_Event event{};
    // The mouse id stays 0 from the zeroed event, so this counts as a real mouse and not as touch.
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
        // The ink test looks for this same green, so the two must change together.
        style.background = SDL_Color{0, 128, 0, 255};
        return EditField(rect, initial, style);
    }

    // Draws the field with its caret shown over a sentinel colour: nothing outside the field's
    // rectangle changes, and the caret shows white.
    void expect_drawn_inside_with_white_caret(const EditField& field, SDL_Surface& target) {
        // Magenta differs from the green background, the navy selection and the white caret, so a
        // stray pixel outside the rectangle stands out.
        const Uint32 sentinel = SDL_MapRGB(target.format, 255, 0, 255);
        const SDL_Rect caret = field.caret_rect();
        SDL_FillRect(&target, nullptr, sentinel);
        field.draw(target, std::chrono::milliseconds{0});
        EXPECT_EQ(changed_outside(target, rect, sentinel), 0);
        // Sampled halfway down the caret's left column, away from its ends.
        const SDL_Color c = colour_at(target, caret.x, caret.y + caret.h / 2);
        EXPECT_EQ(std::tuple(c.r, c.g, c.b), std::tuple(255, 255, 255));
    }

    FontCache fonts;
    // Covers x 300 to 420 and y 280 to 296. The tests take 119 pixels, the width less one on each
    // side, as the room for text.
    SDL_Rect rect{300, 280, 121, 17};
};

// Each case starts from a fresh, focused field with the caret at 0. "Spieler 1" is 9 bytes and the
// typed U+00DC is 2, so the caret ends at 11 in the second case; pasting the whole text twice ends
// at 18. The last case matters because SDL reports a typed letter both as a key press and as text
// input: a field acting on both would insert it twice.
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

// A false result means the event was not used, so the form may act on it. Tab stays unused even
// with the focus, and hiding the field both drops the focus and makes it ignore clicks within its
// rectangle.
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
    // One pixel past the boundary after the second W, so offset 2 is nearest. The later clicks hit
    // the last pixel inside the field, which gives the end of the text, and the first pixel
    // outside it, which is refused.
    EXPECT_TRUE(field.handle_event(click(rect.x + 1 + 2 * w + 1, rect.y + 5)));
    EXPECT_EQ(field.state().caret(), 2U);
    EXPECT_TRUE(field.handle_event(click(rect.x + rect.w - 1, rect.y + 5)));
    EXPECT_EQ(field.state().caret(), 4U);
    EXPECT_FALSE(field.handle_event(click(rect.x - 1, rect.y + 5)));
}

// A tap on a touch screen comes as a click of SDL's touch mouse.
SDL_Event tap(int x, int y) {
    SDL_Event event = click(x, y);
    event.button.which = SDL_TOUCH_MOUSEID;
    return event;
}

// The text given to make() also serves as the default. A tap that selects it leaves the anchor at
// 0 and the caret at 9; equal anchor and caret mean that nothing is selected, as after a mouse
// click or once the text is no longer the default.
TEST_F(EditFieldTest, ATapIntoTheDefaultTextSelectsItWholeAndAMouseClickPlacesTheCaret) {
    const int end = rect.x + rect.w - 1;
    struct Case {
        const char* what;
        const char* shown; // the text when the field is tapped or clicked
        bool touch;
        std::size_t anchor; // after the first press at the field's right end
        std::size_t caret;
    };
    const Case cases[] = {
        {"a tap into the default name selects it", "Spieler 1", true, 0, 9},
        {"a click into the default name places the caret", "Spieler 1", false, 9, 9},
        {"a tap into a name typed places the caret", "Zo", true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditField field = make("Spieler 1");
        field.set_text(c.shown);
        field.set_focus(true);
        EXPECT_TRUE(field.handle_event(c.touch ? tap(end, rect.y + 5) : click(end, rect.y + 5)));
        EXPECT_EQ(field.state().anchor(), c.anchor);
        EXPECT_EQ(field.state().caret(), c.caret);
    }
    // The next taps place the caret; typing replaces a selected default; once the field lost
    // the focus, the first tap selects the default again (a default set later, too).
    EditField field = make("Spieler 1");
    field.set_focus(true);
    field.handle_event(tap(end, rect.y + 5));
    // The second tap clears the selection and puts the caret at the start. The third, at the right
    // end, selects nothing either, though the text is still the default: the first tap has used up
    // the selecting until the focus is lost.
    field.handle_event(tap(rect.x + 1, rect.y + 5));
    EXPECT_FALSE(field.state().has_selection());
    EXPECT_EQ(field.state().caret(), 0u);
    field.handle_event(tap(end, rect.y + 5));
    EXPECT_FALSE(field.state().has_selection());
    field.set_focus(false);
    // The tap arrives before the focus does, so the selection it makes has to survive
    // set_focus(true) for the typed text to replace it.
    field.handle_event(tap(end, rect.y + 5));
    field.set_focus(true);
    field.handle_event(text("Zo\xc3\xab"));
    EXPECT_EQ(field.text(), "Zo\xc3\xab");
    field.set_focus(false);
    // The default and the text are set separately; the tap selects because the two match.
    field.set_default_text("Spieler 2");
    field.set_text("Spieler 2");
    field.handle_event(tap(end, rect.y + 5));
    EXPECT_EQ(field.state().selected_text(), "Spieler 2");
}

TEST_F(EditFieldTest, LongTextScrollsToKeepTheCaretInsideAndNeverDrawsOutside) {
    SurfaceHandle target = make_surface(640, 480);
    // Far wider than the field, so End has to scroll the text; going End, Home, End covers
    // scrolling in both directions.
    EditField field = make(std::string(200, 'M'));
    field.set_focus(true);
    const std::chrono::milliseconds shown{0};
    for (const SDL_Keycode where : {SDLK_END, SDLK_HOME, SDLK_END}) {
        field.handle_event(key(where));
        ASSERT_TRUE(field.caret_shown(shown));
        const SDL_Rect caret = field.caret_rect();
        EXPECT_GE(caret.x, rect.x);
        EXPECT_LT(caret.x, rect.x + rect.w);
        expect_drawn_inside_with_white_caret(field, *target);
    }
}

// The times are measured from just after the focus is gained: the caret shows at once, is off 600
// ms later and on again at 1100 ms.
TEST_F(EditFieldTest, CaretBlinksOnlyWhileFocused) {
    EditField field = make("a");
    EXPECT_FALSE(field.caret_shown(std::chrono::milliseconds(SDL_GetTicks64())));
    field.set_focus(true);
    const std::chrono::milliseconds now(SDL_GetTicks64());
    EXPECT_TRUE(field.caret_shown(now));
    EXPECT_FALSE(field.caret_shown(now + std::chrono::milliseconds(600)));
    EXPECT_TRUE(field.caret_shown(now + std::chrono::milliseconds(1100)));
}

TEST_F(EditFieldTest, NamesInAnyScriptTypeDrawAndPlaceTheCaretWhereTheGlyphsAre) {
    SurfaceHandle target = make_surface(640, 480);
    const Uint32 sentinel = SDL_MapRGB(target->format, 255, 0, 255);
    const Uint32 green = SDL_MapRGB(target->format, 0, 128, 0);
    const auto font = fonts.get({"Arial", true, 13});
    const std::chrono::milliseconds shown{0};
    for (const std::string& name : {tokyo, eleni, dmitri, muhammad, grin, mixed_names()}) {
        SCOPED_TRACE(name);
        EditField field = make("");
        field.set_focus(true);
        // Typed one character per event, as an input method or xdotool delivers it.
        for (std::size_t pos = 0; pos < name.size();) {
            const std::size_t next = utf8::next_boundary(name, pos);
            field.handle_event(text(name.substr(pos, next - pos).c_str()));
            pos = next;
            const SDL_Rect caret = field.caret_rect();
            // While the text fits in the 119 pixels it is not scrolled, and the caret's exact
            // column is known. Beyond that the scroll offset is not known here, so the test asks
            // only that the caret stays inside the field.
            if (font->text_width(field.text()) < rect.w - 2) {
                EXPECT_EQ(caret.x, rect.x + 1 + font->caret_x(field.text(), field.state().caret()));
            } else { // scrolled
                EXPECT_GE(caret.x, rect.x);
                EXPECT_LT(caret.x, rect.x + rect.w);
            }
            expect_drawn_inside_with_white_caret(field, *target);
        }
        EXPECT_EQ(field.text(), name);
        if (name == mixed_names()) {
            continue; // wider than the field, and mixed directions make caret jumps
        }
        // The ink ends where the text's measured width ends.
        field.set_focus(false);
        // Drawn without the focus, so that the caret is not taken for ink at the end of the text.
        SDL_FillRect(target.get(), nullptr, sentinel);
        field.draw(*target, shown);
        const InkSpan ink = ink_columns(*target, rect, green);
        // Text starting at rect.x + 1 with width w has its last column at rect.x + w. Two pixels
        // of slack allow for glyphs whose ink does not end exactly at their advance width.
        EXPECT_NEAR(ink.last, rect.x + 1 + font->text_width(name) - 1, 2);

        // A click on each caret position puts the caret there.
        {
            // The offset moves by whole characters, since a caret inside a UTF-8 sequence is not a
            // valid position. The end of the text is tested too, and the loop leaves there before
            // asking for a boundary beyond it.
            for (std::size_t offset = 0;; offset = utf8::next_boundary(name, offset)) {
                field.handle_event(click(rect.x + 1 + font->caret_x(name, offset), rect.y + 5));
                EXPECT_EQ(field.state().caret(), offset);
                if (offset == name.size()) {
                    break;
                }
            }
        }
    }
}

// A typed name shows each character's own glyph; only a character no installed face has shows
// the font's box.
TEST_F(EditFieldTest, TypedNamesShowTheirGlyphsAndNoBox) {
    SurfaceHandle target = make_surface(640, 480);
    // Types one character into an empty field and returns the field's pixels row by row, so two
    // characters can be compared by their looks. Clearing the surface first keeps one drawing from
    // showing in the next.
    auto typed = [&](const std::string& character) {
        EditField field = make("");
        field.set_focus(true);
        field.handle_event(text(character.c_str()));
        EXPECT_EQ(field.text(), character);
        field.set_focus(false); // no caret
        SDL_FillRect(target.get(), nullptr, 0);
        field.draw(*target, std::chrono::milliseconds{0});
        std::vector<Uint32> pixels;
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                pixels.push_back(pixel(*target, x, y));
            }
        }
        return pixels;
    };
    // The reference picture: a character without a glyph. The comparisons below show that a name's
    // character is not drawn as this box, not that its glyph is the right one.
    const std::vector<Uint32> box = typed(unassigned);
    for (const std::string& name : {tokyo, eleni, dmitri, muhammad, grin}) {
        for (std::size_t pos = 0; pos < name.size();) {
            const std::size_t next = utf8::next_boundary(name, pos);
            const std::string character = name.substr(pos, next - pos);
            EXPECT_NE(typed(character), box) << character << " drawn as the box";
            pos = next;
        }
    }
}

TEST_F(EditFieldTest, SelectionBandsCoverTheSelectedGlyphsInBothDirections) {
    SurfaceHandle target = make_surface(640, 480);
    const Uint32 navy = SDL_MapRGB(target->format, 0, 0, 128);
    const auto font = fonts.get({"Arial", true, 13});
    const std::string name = mixed_names();
    EditField field = make(name);
    field.set_focus(true);
    // Select "Ali " and the first Arabic letter: two bands with the rest of the name between.
    field.handle_event(key(SDLK_HOME));
    // Five steps take in the four characters of "Ali " and one Arabic letter. Arabic runs from
    // right to left, so that letter sits at the right end of its run, apart from the Latin part,
    // and the selection, though unbroken in the text, needs two bands on screen.
    for (int i = 0; i < 5; ++i) {
        field.handle_event(key(SDLK_RIGHT, KMOD_SHIFT));
    }
    field.draw(*target, std::chrono::milliseconds(0));
    const std::vector<TextSpan> spans = font->spans(name, 0, field.state().caret());
    ASSERT_EQ(spans.size(), 2U);
    const int y = rect.y + 2;
    // Span positions count from the start of the text, hence the added rect.x + 1. The probes lie
    // a pixel or two inside the outer edges of the bands, and the last one just left of the second
    // band.
    auto band_at = [&](int x) { return pixel(*target, rect.x + 1 + x, y) == navy; };
    EXPECT_TRUE(band_at(spans[0].x + 1));
    EXPECT_TRUE(band_at(spans[1].x + spans[1].width - 2));
    EXPECT_FALSE(band_at(spans[1].x - 2)); // the unselected letters of the name
}

TEST_F(EditFieldTest, ASelectionShowsOnlyWhileTheFieldHasTheFocus) {
    SurfaceHandle target = make_surface(640, 480);
    const Uint32 navy = SDL_MapRGB(target->format, 0, 0, 128);
    EditField field = make("Spieler 1");
    field.set_focus(true);
    field.select_all();
    // Draws before counting, so each call sees the field's present state. The field has 121 * 17 =
    // 2057 pixels; asking for more than 100 navy ones demands a real band without fixing its exact
    // size.
    auto navy_pixels = [&] {
        field.draw(*target, std::chrono::milliseconds(0));
        int count = 0;
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                count += pixel(*target, x, y) == navy ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(navy_pixels(), 100);
    field.set_focus(false); // the focus went to the other field
    EXPECT_EQ(navy_pixels(), 0);
    field.set_focus(true); // and came back: the selection is still there
    EXPECT_GT(navy_pixels(), 100);
}

} // namespace
} // namespace tessarin::platform
