#include "platform/text/utf8.h"

#include <gtest/gtest.h>

namespace tessarin::platform {
namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(Utf8, SanitizeKeepsWellFormedTextAndReplacesEachBadByte) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"Spieler 1", "Spieler 1"},
        {"\xC3\x9C"
         "ber \xE2\x82\xAC \xF0\x9F\x98\x80",
         "\xC3\x9C"
         "ber \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"\xC3", fffd},                                  // cut short at the end
        {"\xC0\xAF", fffd + fffd},                       // overlong '/'
        {"\xE0\x80\xAF", fffd + fffd + fffd},            // overlong, three bytes
        {"\xED\xA0\x80", fffd + fffd + fffd},            // surrogate U+D800
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // beyond U+10FFFF
        {"\x80x", fffd + "x"},                           // lone continuation byte
        {std::string("a\0b", 3), "a" + fffd + "b"},      // NUL would end a C string
    };
    for (const Case& c : cases) {
        const std::string result = utf8::sanitize(c.input);
        EXPECT_EQ(result, c.expected) << "input of " << c.input.size() << " bytes";
        EXPECT_TRUE(utf8::is_valid(result));
    }
}

TEST(Utf8, BoundariesStepOverWholeCharacters) {
    const std::string text = "a\xC3\x9C\xE2\x82\xAC\xF0\x9F\x98\x80z"; // a Ü € 😀 z
    std::vector<std::size_t> forward;
    for (std::size_t pos = 0; pos < text.size(); pos = utf8::next_boundary(text, pos)) {
        forward.push_back(pos);
    }
    EXPECT_EQ(forward, (std::vector<std::size_t>{0, 1, 3, 6, 10}));
    std::vector<std::size_t> backward;
    for (std::size_t pos = text.size(); pos > 0;) {
        pos = utf8::previous_boundary(text, pos);
        backward.push_back(pos);
    }
    EXPECT_EQ(backward, (std::vector<std::size_t>{10, 6, 3, 1, 0}));
    EXPECT_EQ(utf8::count_characters(text), 5U);
    EXPECT_EQ(utf8::offset_after(text, 3), 6U);
    EXPECT_EQ(utf8::offset_after(text, 99), text.size());
    EXPECT_EQ(utf8::next_boundary(text, text.size()), text.size());
}

} // namespace
} // namespace tessarin::platform
