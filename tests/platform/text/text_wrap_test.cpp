#include "platform/text/text_wrap.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

namespace tessarin::platform {
namespace {

// Every character 10 pixels wide, as a monospaced font would be.
int ten_per_character(std::string_view text) {
    return 10 * static_cast<int>(utf8::count_characters(text));
}

TEST(WrapText, BreaksAtWordsAndInsideOverlongWordsByMeasuredWidth) {
    struct Case {
        const char* what;
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"short text stays one line", "Hello world", 200, {"Hello world"}},
        {"a line just as wide as the room", "abcdefghij", 100, {"abcdefghij"}},
        {"long text breaks at word boundaries",
         "the quick brown fox jumps",
         100,
         {"the quick", "brown fox", "jumps"}},
        {"an over-long word is broken, the rest joins the next word",
         "go abcdefghijkl now",
         100,
         {"go", "abcdefghij", "kl now"}},
        {"an over-long word over three lines",
         "abcdefghijklmnopqrstuvwxy",
         100,
         {"abcdefghij", "klmnopqrst", "uvwxy"}},
        {"breaks fall between characters, not bytes", "äääääöö", 30, {"äää", "ääö", "ö"}},
        {"room for less than one character: one per line", "abc", 5, {"a", "b", "c"}},
        {"explicit newlines, an empty line kept",
         "one\ntwo\n\nthree",
         200,
         {"one", "two", "", "three"}},
        {"CR LF and lone CR end lines too", "one\r\ntwo\rthree", 200, {"one", "two", "three"}},
        {"runs of spaces and tabs count as one space", "a   b\t\tc", 200, {"a b c"}},
        {"blank start and end dropped", "\n  padded  \n\n", 200, {"padded"}},
        {"empty text", "", 200, {}},
        {"only whitespace", " \n\t \r\n", 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WrappedText wrapped = wrap_text(c.text, c.width, ten_per_character);
        EXPECT_EQ(wrapped.lines, c.lines);
        EXPECT_FALSE(wrapped.truncated);
    }
}

TEST(WrapText, StopsAtMaxLinesAndSaysSo) {
    const WrappedText cut = wrap_text("one two three four", 50, ten_per_character, 2);
    EXPECT_EQ(cut.lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(cut.truncated);

    const WrappedText exact = wrap_text("one two", 50, ten_per_character, 2);
    EXPECT_EQ(exact.lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(exact.truncated) << "nothing was left out";

    const WrappedText word = wrap_text(std::string(100000, 'x'), 100, ten_per_character, 3);
    EXPECT_EQ(word.lines, (std::vector<std::string>(3, std::string(10, 'x'))));
    EXPECT_TRUE(word.truncated);
}

// With a proportional measure every line fits, and no character is lost or added.
TEST(WrapText, LinesFitAndKeepEveryWordWithProportionalWidths) {
    const auto proportional = [](std::string_view text) {
        int width = 0;
        for (const char c : text) {
            width += c == 'm' || c == 'w' ? 14 : c == 'i' || c == ' ' ? 4 : 8;
        }
        return width;
    };
    const std::string text = "mmmmmmmmmmmmmmmmmmmmmmmmmmmm wide iii window swims minimum mid "
                             "www iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii end";
    const WrappedText wrapped = wrap_text(text, 90, proportional);
    std::string joined;
    for (const std::string& line : wrapped.lines) {
        EXPECT_LE(proportional(line), 90) << line;
        joined += line;
    }
    std::string letters = text;
    std::erase(letters, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, letters);
}

} // namespace
} // namespace tessarin::platform
