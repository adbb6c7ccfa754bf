#include "app/command_line.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin::app {
namespace {

using Action = CommandLine::Action;

struct Fall {
    std::vector<std::string> args;
    Action action;
    std::string error;
};

TEST(CommandLine, ReadsEachArgument) {
    const std::vector<Fall> faelle = {
        {{}, Action::play, ""},
        {{"--help"}, Action::help, ""},
        {{"-h"}, Action::help, ""},
        {{"--version"}, Action::version, ""},
        {{"--version", "--help"}, Action::help, ""},
        {{"--colour"},
         Action::error,
         "unknown option '--colour' (tessarin --help lists the options)"},
        {{"--version", "-x"},
         Action::error,
         "unknown option '-x' (tessarin --help lists the options)"},
        {{"board.txt"},
         Action::error,
         "unexpected argument 'board.txt' (tessarin --help lists the options)"},
        {{""}, Action::error, "unexpected argument '' (tessarin --help lists the options)"},
        {{"--scale", "3", "--fullscreen"}, Action::play, ""},
        {{"--scale=8"}, Action::play, ""},
        {{"--scale"},
         Action::error,
         "option '--scale' needs a value, a whole number from 1 to 8 (tessarin --help lists the "
         "options)"},
        {{"--opponent", "strong", "--scale", "2"}, Action::play, ""},
        {{"--opponent=series"}, Action::play, ""},
        {{"--opponent"},
         Action::error,
         "option '--opponent' needs a value: greedy, strong or series (tessarin --help lists the "
         "options)"},
    };
    for (const Fall& f : faelle) {
        const CommandLine line = parse_command_line(f.args);
        std::string gesagt;
        for (const auto& a : f.args) {
            gesagt += "[" + a + "]";
        }
        EXPECT_EQ(line.action, f.action) << gesagt;
        EXPECT_EQ(line.error, f.error) << gesagt;
    }
}

TEST(CommandLine, ScaleAndFullScreen) {
    EXPECT_EQ(parse_command_line({}).scale, std::nullopt);
    EXPECT_FALSE(parse_command_line({}).fullscreen);
    EXPECT_EQ(parse_command_line({"--scale", "1"}).scale, 1);
    EXPECT_EQ(parse_command_line({"--scale", "3", "--fullscreen"}).scale, 3);
    EXPECT_TRUE(parse_command_line({"--scale", "3", "--fullscreen"}).fullscreen);
    EXPECT_EQ(parse_command_line({"--scale=8"}).scale, 8);
    EXPECT_EQ(parse_command_line({"--scale", "2", "--scale", "5"}).scale, 5);
    // Every value that is no whole number from 1 to 8 gets the same line.
    for (const std::string bad : {"0", "9", "x", "", "-1", "+2", "2.0", "3x",
                                  "99999999999999999999", "--fullscreen", " 2"}) {
        const CommandLine line = parse_command_line({"--scale", bad});
        EXPECT_EQ(line.action, Action::error) << "[" << bad << "]";
        EXPECT_EQ(line.error, "invalid scale '" + bad +
                                  "': give a whole number from 1 to 8 (tessarin --help lists "
                                  "the options)")
            << "[" << bad << "]";
    }
}

TEST(CommandLine, OpponentForTheWholeRun) {
    using rules::OpponentKind;
    EXPECT_EQ(parse_command_line({}).opponent, OpponentKind::greedy);
    EXPECT_EQ(parse_command_line({"--opponent", "greedy"}).opponent, OpponentKind::greedy);
    EXPECT_EQ(parse_command_line({"--opponent", "strong"}).opponent, OpponentKind::strong);
    EXPECT_EQ(parse_command_line({"--opponent=series"}).opponent, OpponentKind::series);
    EXPECT_EQ(parse_command_line({"--opponent", "strong", "--opponent", "series"}).opponent,
              OpponentKind::series);
    // Anything else names the three choices, the option's value taken as it stands.
    for (const std::string bad : {"", "Strong", "hard", "strong ", "--fullscreen", "2"}) {
        const CommandLine line = parse_command_line({"--opponent", bad});
        EXPECT_EQ(line.action, Action::error) << "[" << bad << "]";
        EXPECT_EQ(line.error, "unknown opponent '" + bad +
                                  "': choose greedy, strong or series (tessarin --help lists "
                                  "the options)")
            << "[" << bad << "]";
    }
    EXPECT_EQ(parse_command_line({"--opponent=best"}).error,
              "unknown opponent 'best': choose greedy, strong or series (tessarin --help lists "
              "the options)");
}

} // namespace
} // namespace tessarin::app
