#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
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

// Runs the built program with a shell command line; returns its exit status and output.
std::pair<int, std::string> program(const std::string& args) {
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") +
                                TESSARIN_PROGRAM + "' " + args + " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 256> buffer{};
    while (pipe != nullptr && std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        out += buffer.data();
    }
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Without a display too: the program answers before it looks for one.
TEST(CommandLine, TheProgramAnswersAndEnds) {
    const auto version = program("--version");
    EXPECT_EQ(version.first, 0);
    EXPECT_EQ(version.second, std::string("tessarin ") + TESSARIN_VERSION + "\n");

    const auto help = program("--help");
    EXPECT_EQ(help.first, 0);
    for (const char* option : {"--version", "--help", "--scale N", "--fullscreen"}) {
        EXPECT_NE(help.second.find(option), std::string::npos) << option << "\n" << help.second;
    }

    const auto bad = program("--nonsense");
    EXPECT_EQ(bad.first, 2);
    EXPECT_EQ(bad.second,
              "tessarin: unknown option '--nonsense' (tessarin --help lists the options)\n");

    for (const char* args : {"--scale 0", "--scale x", "--scale", "--scale 100000"}) {
        const auto scale = program(args);
        EXPECT_EQ(scale.first, 2) << args;
        EXPECT_EQ(std::count(scale.second.begin(), scale.second.end(), '\n'), 1) << scale.second;
        EXPECT_EQ(scale.second.rfind("tessarin: ", 0), 0U) << scale.second;
        EXPECT_NE(scale.second.find("from 1 to 8"), std::string::npos) << scale.second;
    }
}

} // namespace
} // namespace tessarin::app
