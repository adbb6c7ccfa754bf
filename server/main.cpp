// tessarin-server: rooms for online play and the browser site. See server.h and options.h.

#include "server/log.h"
#include "server/options.h"
#include "server/server.h"
#include "server/settings_check.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    using namespace tessarin::server;
    Log log(std::cerr, is_journal_stream(std::getenv("JOURNAL_STREAM"), 2));
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = parse_options(arguments);
    if (parsed.help) {
        std::cout << kUsage;
        return 0;
    }
    if (!parsed.error.empty()) {
        log.error() << parsed.error;
        std::cerr << kUsage;
        return 2;
    }
    auto problems = parsed.problems;
    if (parsed.check_config) {
        for (std::string& found : check_settings(parsed.options)) {
            problems.push_back(std::move(found));
        }
    }
    for (const std::string& problem : problems) {
        log.error() << problem;
    }
    if (!problems.empty()) {
        return 2;
    }
    if (parsed.check_config) {
        std::cout << describe_settings(parsed.options);
        return 0;
    }
    return serve(parsed.options, std::cout, log);
}
