#pragma once

// The benchmarks' command lines: "--name value" pairs. --help prints the usage; a name that is
// not known, a name without a value or a value that is not what the name takes prints the
// usage with the reason: the benchmark then exits (0 after --help, 2 otherwise) before it
// starts anything.

#include <functional>
#include <string>
#include <vector>

namespace tessarin::bench {

struct Option {
    std::string name; // with its dashes
    // Takes the value; false when it is not one (a number that is not one, ...).
    std::function<bool(const std::string&)> take;
};

// Returns -1 when the benchmark should run, else the code to exit with.
int read_options(int argc, char** argv, const std::vector<Option>& options, const char* usage);

// A whole decimal number of at least `least`, or false.
bool whole_number(const std::string& text, int least, int& out);

} // namespace tessarin::bench
