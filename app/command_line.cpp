#include "app/command_line.h"

namespace tessarin::app {

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine line;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::help;
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Action::version;
        } else {
            line.action = CommandLine::Action::error;
            line.error =
                (!arg.empty() && arg[0] == '-' ? "unknown option '" : "unexpected argument '") +
                arg + "' (tessarin --help lists the options)";
            return line;
        }
    }
    return line;
}

std::string help_text() {
    return "Usage: tessarin [option]\n"
           "A board game for one or two players: start it without options to play.\n"
           "\n"
           "Options:\n"
           "  --help, -h   show this text and end\n"
           "  --version    show the version and end\n";
}

std::string version_text() {
    return std::string("tessarin ") + TESSARIN_VERSION + "\n";
}

} // namespace tessarin::app
