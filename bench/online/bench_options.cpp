/*
 * Walks the arguments once, left to right, handing each value to the callback of the option named
 * before it; values taken before a refused argument stay taken.
 */
#include "bench/online/bench_options.h"

#include <charconv>
#include <iostream>

namespace tessarin::bench {

int read_options(int argc, char** argv, const std::vector<Option>& options, const char* usage) {
    const auto refuse = [usage](const std::string& why) {
        std::cerr << why << "\n" << usage;
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::cout << usage;
            return 0;
        }
        const Option* option = nullptr;
        for (const Option& o : options) {
            if (o.name == name) {
                option = &o;
            }
        }
        if (option == nullptr) {
            return refuse("unknown option " + name);
        }
        if (i + 1 >= argc) {
            return refuse(name + " needs a value");
        }
        // Stepping i here makes the loop resume at the next name. A value may start with dashes:
        // --redis --help takes --help as the value.
        const std::string value = argv[++i];
        if (!option->take(value)) {
            return refuse("not a value for " + name + ": " + value);
        }
    }
    return -1;
}

bool whole_number(const std::string& text, int least, int& out) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, v);
    // The parse stops at the first non-digit, so 12x leaves at before end; empty text and overflow
    // set error. On failure out keeps its old value.
    if (error != std::errc{} || at != end || v < least) {
        return false;
    }
    out = v;
    return true;
}

} // namespace tessarin::bench
