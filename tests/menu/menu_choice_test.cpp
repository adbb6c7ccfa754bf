#include "tests/menu/menu_fixture.h"

#include <functional>

namespace tessarin::menu::testing {
namespace {

// Which controls show, in tab order: StaticText1..3, StaticText4, Edit1, StaticText5, Edit2,
// StaticText6.
std::vector<bool> shown(const TForm2& m) {
    return {m.StaticText1.visible(), m.StaticText2.visible(), m.StaticText3.visible(),
            m.StaticText4.visible(), m.Edit1.visible(),       m.StaticText5.visible(),
            m.Edit2.visible(),       m.StaticText6.visible()};
}

class MenuChoiceTest : public MenuTest {
protected:
    MenuChoiceTest() {
        make();
        menu->FormCreate();
    }
};

TEST_F(MenuChoiceTest, ChoosingTheNumberOfPlayersShowsTheNameFieldsAndStart) {
    struct Case {
        const char* name;
        bool one; // click "1", else "2"
        int anzahl;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {"one player", true, 1, {true, true, false, true, true, false, false, true}},
        {"two players", false, 2, {true, false, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        menu->FormCreate();
        EXPECT_EQ(menu->anzahl, 0);
        EXPECT_EQ(shown(*menu),
                  (std::vector<bool>{true, true, true, false, false, false, false, false}));
        click(c.one ? menu->StaticText2 : menu->StaticText3);
        EXPECT_EQ(menu->anzahl, c.anzahl);
        EXPECT_EQ(shown(*menu), c.shown);
        // Name 1 takes the focus with its text selected, so typing replaces it.
        EXPECT_TRUE(menu->Edit1.has_focus());
        EXPECT_FALSE(menu->Edit2.has_focus());
        type("E");
        type("\xC3\x9C"); // Ü
        EXPECT_EQ(menu->Edit1.text(), "E\xC3\x9C");
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(MenuChoiceTest, NothingButOneAndTwoAnswersBeforeAChoice) {
    // Start, the hidden name fields and the label are not clickable; keys and text go nowhere.
    click(centre(menu->StaticText6.rect()));
    click(centre(menu->Edit1.rect()));
    click(centre(menu->Edit2.rect()));
    click(centre(menu->StaticText1.rect()));
    press(SDLK_TAB);
    type("x");
    press(SDLK_RETURN);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(menu->anzahl, 0);
    EXPECT_FALSE(menu->Edit1.has_focus());
    EXPECT_EQ(menu->Edit1.text(), "Spieler 1");
}

TEST_F(MenuChoiceTest, AClickIsPressAndReleaseOnTheSameControl) {
    const SDL_Point one = centre(menu->StaticText2.rect());
    const SDL_Point two = centre(menu->StaticText3.rect());
    send(mouse(SDL_MOUSEBUTTONDOWN, one.x, one.y));
    send(mouse(SDL_MOUSEBUTTONUP, two.x, two.y)); // moved to "2" before letting go
    send(mouse(SDL_MOUSEBUTTONDOWN, one.x, one.y));
    send(mouse(SDL_MOUSEBUTTONUP, 5, 5));         // moved off
    send(mouse(SDL_MOUSEBUTTONUP, one.x, one.y)); // a release without a press
    send(mouse(SDL_MOUSEBUTTONDOWN, two.x, two.y, SDL_BUTTON_RIGHT));
    send(mouse(SDL_MOUSEBUTTONUP, two.x, two.y, SDL_BUTTON_RIGHT));
    EXPECT_EQ(menu->anzahl, 0);
    // The rectangle's edges count: top-left and bottom-right pixels.
    const SDL_Rect r = menu->StaticText3.rect();
    click({r.x + r.w - 1, r.y + r.h - 1});
    EXPECT_EQ(menu->anzahl, 2);
}

struct StartCase {
    const char* name;
    bool one_player;
    std::function<void(MenuTest&)> edit; // what the players do before Start
    Handover expected;
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class MenuStartTest : public MenuTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MenuStartTest, StartHandsOverExactlyWhatWasTyped) {
    const StartCase& c = GetParam();
    make();
    menu->FormCreate();
    click(c.one_player ? menu->StaticText2 : menu->StaticText3);
    c.edit(*this);
    const std::string edit2 = menu->Edit2.text();
    click(menu->StaticText6);

    EXPECT_EQ(calls, (std::vector<std::string>{"show_game", "spieler_setzen"}));
    EXPECT_FALSE(menu_visible_at_show_game) << "the menu hides itself before the game shows";
    EXPECT_EQ(name2_at_show_game, edit2) << "\"Computer\" comes after the game screen shows";
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].anzahl, c.expected.anzahl);
    EXPECT_EQ(handed[0].name1, c.expected.name1);
    EXPECT_EQ(handed[0].name2, c.expected.name2);
    EXPECT_EQ(menu->name1, c.expected.name1);
    EXPECT_EQ(menu->name2, c.expected.name2);
    EXPECT_FALSE(menu->visible());
}

void nothing(MenuTest&) {}

INSTANTIATE_TEST_SUITE_P(
    Names, MenuStartTest,
    ::testing::Values(
        StartCase{"TwoPlayersUnchanged", false, nothing, {2, "Spieler 1", "Spieler 2"}},
        StartCase{"OnePlayerUnchanged", true, nothing, {1, "Spieler 1", "Computer"}},
        StartCase{"EmptyNameOne",
                  true,
                  [](MenuTest& test) {
                      // The selected text goes with one backspace.
                      test.send(key(SDL_KEYDOWN, SDLK_BACKSPACE));
                  },
                  {1, "", "Computer"}},
        StartCase{"NonAsciiAndEmptyNameTwo",
                  false,
                  [](MenuTest& test) {
                      for (const char* piece : {"J", "\xC3\xBC", "rgen ", "\xE2\x82\xAC"}) {
                          test.send(text(piece)); // Jürgen €
                      }
                      test.send(key(SDL_KEYDOWN, SDLK_TAB));
                      test.send(key(SDL_KEYDOWN, SDLK_BACKSPACE));
                  },
                  {2, "J\xC3\xBCrgen \xE2\x82\xAC", ""}},
        StartCase{"SpacesKept",
                  false,
                  [](MenuTest& test) {
                      test.send(text(" "));
                      test.send(key(SDL_KEYDOWN, SDLK_TAB));
                      test.send(key(SDL_KEYDOWN, SDLK_END));
                      test.send(text("  "));
                  },
                  {2, " ", "Spieler 2  "}}),
    [](const ::testing::TestParamInfo<StartCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST_F(MenuChoiceTest, OnePlayerIgnoresWhateverStandsInNameTwo) {
    menu->Edit2.set_text("Eva");
    click(menu->StaticText2);
    click(menu->StaticText6);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].name2, "Computer");
    EXPECT_EQ(name2_at_show_game, "Eva");
}

TEST_F(MenuChoiceTest, TabGoesRoundTheVisibleNameFields) {
    click(menu->StaticText3);
    ASSERT_TRUE(menu->Edit1.has_focus());
    press(SDLK_TAB);
    EXPECT_TRUE(menu->Edit2.has_focus());
    EXPECT_FALSE(menu->Edit1.has_focus());
    type("B"); // tabbing in selects all, so this replaces "Spieler 2"
    press(SDLK_TAB);
    EXPECT_TRUE(menu->Edit1.has_focus());
    press(SDLK_TAB, KMOD_LSHIFT);
    EXPECT_TRUE(menu->Edit2.has_focus());
    press(SDLK_TAB, KMOD_RSHIFT);
    EXPECT_TRUE(menu->Edit1.has_focus());
    type("A");
    EXPECT_EQ(menu->Edit1.text(), "A");
    EXPECT_EQ(menu->Edit2.text(), "B");

    // A click focuses a field and puts the caret where it was clicked, selecting nothing.
    const SDL_Rect r = menu->Edit2.rect();
    click({r.x + r.w - 2, r.y + r.h / 2});
    EXPECT_TRUE(menu->Edit2.has_focus());
    EXPECT_FALSE(menu->Edit1.has_focus());
    EXPECT_FALSE(menu->Edit2.state().has_selection());
    type("C");
    EXPECT_EQ(menu->Edit2.text(), "BC");
}

TEST_F(MenuChoiceTest, WithOnePlayerTabStaysInNameOne) {
    click(menu->StaticText2);
    press(SDLK_TAB);
    EXPECT_TRUE(menu->Edit1.has_focus());
    press(SDLK_TAB, KMOD_LSHIFT);
    EXPECT_TRUE(menu->Edit1.has_focus());
    click(centre(menu->Edit2.rect())); // hidden
    EXPECT_TRUE(menu->Edit1.has_focus());
}

TEST_F(MenuChoiceTest, EnterInANameFieldStartsWhenLetGo) {
    click(menu->StaticText3);
    press(SDLK_TAB);
    type("Eva");
    send(key(SDL_KEYDOWN, SDLK_RETURN));
    send(key(SDL_KEYDOWN, SDLK_RETURN)); // auto-repeat
    EXPECT_TRUE(calls.empty()) << "the game screen must not find Enter held down";
    send(key(SDL_KEYUP, SDLK_RETURN));
    EXPECT_EQ(calls, (std::vector<std::string>{"show_game", "spieler_setzen"}));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].name2, "Eva");
    // Once started, the hidden menu takes no further start.
    send(key(SDL_KEYDOWN, SDLK_KP_ENTER));
    send(key(SDL_KEYUP, SDLK_KP_ENTER));
    EXPECT_EQ(handed.size(), 1u);
}

TEST_F(MenuChoiceTest, ALoneEnterReleaseStartsNothing) {
    // Enter pressed before the choice (no field focused) and let go afterwards.
    send(key(SDL_KEYDOWN, SDLK_RETURN));
    click(menu->StaticText2);
    send(key(SDL_KEYUP, SDLK_RETURN));
    EXPECT_TRUE(calls.empty());
    send(key(SDL_KEYDOWN, SDLK_KP_ENTER));
    send(key(SDL_KEYUP, SDLK_KP_ENTER));
    EXPECT_EQ(calls.size(), 2u);
}

} // namespace
} // namespace tessarin::menu::testing

namespace tessarin::menu::testing {
namespace {

TEST_F(MenuChoiceTest, ANameTakesAtMost32CharactersTheOnlineLimit) {
    click(menu->StaticText3);
    type("Ä123456789"); // Ä and 9 digits (an event carries at most 31 bytes)
    type("012345678901234567890");
    type("éxyz"); // only the é still fits
    EXPECT_EQ(menu->Edit1.text(), "Ä123456789012345678901234567890é");
    press(SDLK_TAB);
    for (int i = 0; i < 4; ++i) {
        type("bbbbbbbbbb");
    }
    EXPECT_EQ(menu->Edit2.text(), std::string(32, 'b'));
}

} // namespace
} // namespace tessarin::menu::testing
