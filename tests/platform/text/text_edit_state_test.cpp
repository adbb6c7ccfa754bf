#include "platform/text/text_edit_state.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace tessarin::platform {
namespace {

using Step = std::function<void(TextEditState&)>;

Step type(std::string text) {
    return [text](TextEditState& s) { s.insert(text); };
}
const Step backspace = [](TextEditState& s) { s.backspace(); };
const Step del = [](TextEditState& s) { s.erase_forward(); };
const Step left = [](TextEditState& s) { s.move_left(); };
const Step right = [](TextEditState& s) { s.move_right(); };
const Step shift_left = [](TextEditState& s) { s.move_left(true); };
const Step shift_right = [](TextEditState& s) { s.move_right(true); };
const Step home = [](TextEditState& s) { s.move_home(); };
const Step end = [](TextEditState& s) { s.move_end(); };
const Step shift_home = [](TextEditState& s) { s.move_home(true); };
const Step select_all = [](TextEditState& s) { s.select_all(); };
Step click(std::size_t offset) {
    return [offset](TextEditState& s) { s.place_caret(offset); };
}

struct Case {
    const char* name;
    std::string initial; // the caret starts at its end
    std::vector<Step> steps;
    std::string text;
    std::size_t caret;
    std::size_t anchor;
};

const std::string ue = "\xC3\xBC";            // ü, 2 bytes
const std::string euro = "\xE2\x82\xAC";      // €, 3 bytes
const std::string smile = "\xF0\x9F\x98\x80"; // 😀, 4 bytes

TEST(TextEditState, EditingOperations) {
    const std::vector<Case> cases = {
        {"typing appends", "Spieler", {type(" 1")}, "Spieler 1", 9, 9},
        {"typing in the middle", "ac", {left, type("b")}, "abc", 2, 2},
        {"multi-byte characters", "", {type(ue), type(euro), type(smile)}, ue + euro + smile, 9, 9},
        {"backspace takes a whole character", "a" + smile, {backspace}, "a", 1, 1},
        {"backspace at the start does nothing", "ab", {home, backspace}, "ab", 0, 0},
        {"delete takes the next whole character", euro + "x", {home, del}, "x", 0, 0},
        {"delete at the end does nothing", "ab", {del}, "ab", 2, 2},
        {"left and right step over characters",
         "a" + euro + "b",
         {home, right, right},
         "a" + euro + "b",
         4,
         4},
        {"left stops at the start", ue, {left, left, left}, ue, 0, 0},
        {"right stops at the end", ue, {home, right, right}, ue, 2, 2},
        {"home and end", "abc", {home, type("<"), end, type(">")}, "<abc>", 5, 5},
        {"shift+left selects", "abc", {shift_left, shift_left}, "abc", 1, 3},
        {"typing replaces the selection", "abc", {shift_left, shift_left, type("Z")}, "aZ", 2, 2},
        {"shift+right back shrinks the selection",
         "abc",
         {home, shift_right, shift_right, shift_left},
         "abc",
         1,
         0},
        {"left collapses a selection to its start",
         "abcd",
         {shift_left, shift_left, left},
         "abcd",
         2,
         2},
        {"right collapses a selection to its end",
         "abcd",
         {home, shift_right, shift_right, right},
         "abcd",
         2,
         2},
        {"shift+home selects to the start", "abc", {left, shift_home}, "abc", 0, 2},
        {"select all then backspace empties", "Spieler 1", {select_all, backspace}, "", 0, 0},
        {"select all then delete empties", "Spieler 1", {select_all, del}, "", 0, 0},
        {"select all then typing replaces", "Spieler 1", {select_all, type("Anna")}, "Anna", 4, 4},
        {"a pasted text keeps its first line", "", {type("one\r\ntwo")}, "one", 3, 3},
        {"control characters are dropped",
         "",
         {type("a\tb\x7F"
               "c")},
         "abc",
         3,
         3},
        {"ill-formed UTF-8 becomes U+FFFD", "", {type("a\xFF")}, "a\xEF\xBF\xBD", 4, 4},
        {"a click inside a character rounds down", "a" + euro, {click(3)}, "a" + euro, 1, 1},
        {"a click beyond the end goes to the end", "ab", {click(99)}, "ab", 2, 2},
        {"empty name stays empty", "", {backspace, del, left, right}, "", 0, 0},
    };
    for (const Case& c : cases) {
        TextEditState state(c.initial);
        for (const Step& step : c.steps) {
            step(state);
        }
        EXPECT_EQ(state.text(), c.text) << c.name;
        EXPECT_EQ(state.caret(), c.caret) << c.name;
        EXPECT_EQ(state.anchor(), c.anchor) << c.name;
    }
}

TEST(TextEditState, LengthLimitCountsCharactersNotBytes) {
    TextEditState state("", 3);
    state.insert(euro + euro + euro + euro);
    EXPECT_EQ(state.text(), euro + euro + euro);
    state.select_all();
    state.insert("xy");
    EXPECT_EQ(state.text(), "xy");
    EXPECT_EQ(state.selected_text(), "");
}

} // namespace
} // namespace tessarin::platform
