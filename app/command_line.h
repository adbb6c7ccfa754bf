#pragma once

// The program's command line: what it asks for, or the one line that says why it is wrong.

#include "online_screens/online_page.h"
#include "rules/opponent.h"

#include <optional>
#include <string>
#include <vector>

namespace tessarin::app {

// The scales --scale accepts.
inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 8;

struct CommandLine {
    enum class Action { play, help, version, error };
    Action action = Action::play;
    std::string error;          // for Action::error: one line, without the program's name
    std::optional<int> scale;   // --scale N; none: the largest that fits the display
    bool fullscreen = false;    // --fullscreen
    bool clear_stones = false;  // --clear-stones: the sign by shape, digits for every vision
    bool still_pointer = false; // --still-pointer: the pointer's ring without the pulse
    rules::OpponentKind opponent = rules::OpponentKind::greedy; // --opponent NAME
    // --online [SERVER] (a new room) or --join LINK-OR-CODE: checked, the server always set
    // (a link's own, --online's beside a code, or the default).
    std::optional<OnlineRequest> online;
};

// Reads the arguments after the program's name.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The text `--help` prints, and the one `--version` prints, each ending in a newline.
std::string help_text();
std::string version_text();

} // namespace tessarin::app
