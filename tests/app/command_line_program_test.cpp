// The built program answers its command line itself, on standard output and error (the Windows
// program's side: command_line_console_test.cpp).

#include <algorithm>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <utility>

namespace {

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
    for (const char* option : {"--version", "--help", "--scale N", "--fullscreen",
                               "--opponent NAME", "greedy", "strong", "series"}) {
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

    for (const char* args : {"--opponent hard", "--opponent", "--opponent=GREEDY"}) {
        const auto opponent = program(args);
        EXPECT_EQ(opponent.first, 2) << args;
        EXPECT_EQ(std::count(opponent.second.begin(), opponent.second.end(), '\n'), 1)
            << opponent.second;
        EXPECT_EQ(opponent.second.rfind("tessarin: ", 0), 0U) << opponent.second;
        EXPECT_NE(opponent.second.find("greedy, strong or series"), std::string::npos)
            << opponent.second;
    }
}

} // namespace
