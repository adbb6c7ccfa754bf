/*
 * Checks in a browser build that an edit field tells the page when its on-screen keyboard should
 * appear and go away. A JavaScript recorder takes the place of the page's hook,
 * Module["tessarinScreenKeyboard"], and keyboard_calls() reads and empties its list, so each check
 * sees only the calls since the one before.
 */
#include "platform/controls/edit_field.h"
#include "tests/platform/support/offscreen_video.h"

#include <emscripten.h>
#include <gtest/gtest.h>
#include <vector>

namespace tessarin::platform {
namespace {

// The page's side as a recorder: every call with its argument, which must be a boolean.
// clang-format off
EM_JS(void, page_records_keyboard_calls, (), {
    Module["keyboardCalls"] = [];
    Module["tessarinScreenKeyboard"] = function(on) { Module["keyboardCalls"].push(on); };
});
// Removes the hook but keeps the recorded list.
EM_JS(void, page_without_keyboard, (), {
    delete Module["tessarinScreenKeyboard"];
});
EM_JS(int, keyboard_call_count, (), {
    return Module["keyboardCalls"].length;
});
// The strict comparison matters: a 1 or 0 passed instead of true or false gives -1 and fails the
// tests.
EM_JS(int, keyboard_call, (int i), {
    const on = Module["keyboardCalls"][i];
    return on === true ? 1 : on === false ? 0 : -1;
});
// clang-format on

// The calls recorded since the last look, as 1 (show), 0 (hide) or -1 (not a boolean).
std::vector<int> keyboard_calls() {
    std::vector<int> calls;
    for (int i = 0; i < keyboard_call_count(); ++i) {
        calls.push_back(keyboard_call(i));
    }
    // Installing the recorder again replaces the list with an empty one.
    page_records_keyboard_calls();
    return calls;
}

class ScreenKeyboardTest : public testing::OffscreenVideo {
protected:
    ScreenKeyboardTest() { page_records_keyboard_calls(); }
    // The hook lives in the page's global Module and would otherwise outlast this test.
    ~ScreenKeyboardTest() override { page_without_keyboard(); }

    // Fields are locals of a test body, so they are gone before the fixture's font cache.
    EditField make() {
        EditFieldStyle style;
        style.font = fonts.get({"Arial", true, 13});
        return EditField({300, 280, 121, 17}, "Spieler 1", style);
    }

    FontCache fonts;
};

TEST_F(ScreenKeyboardTest, ThePageHearsOnceWhenAFieldTakesAndLetsGoTheFocus) {
    EditField field = make();
    field.set_focus(true);
    EXPECT_EQ(keyboard_calls(), std::vector<int>{1});
    // Taking a focus already held, or selecting text, must not reach the page again.
    field.set_focus(true);
    field.select_all();
    EXPECT_EQ(keyboard_calls(), std::vector<int>{});
    field.set_focus(false);
    field.set_focus(false);
    EXPECT_EQ(keyboard_calls(), std::vector<int>{0});
}

TEST_F(ScreenKeyboardTest, HidingAFocusedFieldLetsTheKeyboardGoAndAHiddenFieldNeverTakesIt) {
    EditField field = make();
    field.set_focus(true);
    field.set_visible(false);
    EXPECT_EQ(keyboard_calls(), (std::vector<int>{1, 0}));
    // A hidden field ignores the request, and it is not remembered: showing the field later gives
    // it no focus.
    field.set_focus(true);
    field.set_visible(true);
    EXPECT_FALSE(field.has_focus());
    EXPECT_EQ(keyboard_calls(), std::vector<int>{});
}

TEST_F(ScreenKeyboardTest, FocusHandedToAnotherFieldIsALetGoAndATake) {
    EditField first = make();
    EditField second = make();
    first.set_focus(true);
    // Discards the first field's own call, leaving only the handover to be compared.
    keyboard_calls();
    first.set_focus(false);
    second.set_focus(true);
    EXPECT_EQ(keyboard_calls(), (std::vector<int>{0, 1}));
}

TEST_F(ScreenKeyboardTest, APageWithoutAKeyboardIsNotAsked) {
    // With no hook to call, taking and losing the focus must still work.
    page_without_keyboard();
    EditField field = make();
    field.set_focus(true);
    EXPECT_TRUE(field.has_focus());
    field.set_focus(false);
    EXPECT_FALSE(field.has_focus());
}

} // namespace
} // namespace tessarin::platform
