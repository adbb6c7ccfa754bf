/*
 * Turns settings text into option values, line by line, and gathers a message for each line it
 * cannot use. The file version only loads the bytes and hands them to the text version, so both
 * report alike. A bad line does not stop the reading, and the settings of good lines stay in the
 * options: a caller must look at the returned problems before using them.
 */
#include "server/settings_file.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace tessarin::server {

namespace {

std::string_view trimmed(std::string_view text) {
    // The \r is here for files with CRLF line ends: lines are split at \n alone, which leaves the
    // \r at the end of each.
    constexpr std::string_view blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

std::vector<std::string> read_settings(std::string_view text, const std::string& file,
                                       ServerOptions& options) {
    std::vector<std::string> problems;
    std::map<std::string, int, std::less<>> seen; // name -> its line
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The last line may lack its \n; the text is then emptied, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank lines and comments are skipped, so that the number matches what an
        // editor shows.
        ++number;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string where = file + ":" + std::to_string(number) + ": ";
        // Only the first = splits the line, so a value may hold more of them: "site = a=b" gives
        // the value "a=b".
        const std::size_t equals = line.find('=');
        const std::string name(trimmed(line.substr(0, equals)));
        if (equals == std::string_view::npos || name.empty()) {
            problems.push_back(where + "expected 'name = value', found '" + std::string(line) +
                               "'");
            continue;
        }
        if (!is_setting(name)) {
            problems.push_back(where + "unknown setting '" + name + "'");
            continue;
        }
        if (const auto first = seen.find(name); first != seen.end()) {
            problems.push_back(where + name + " is set twice (first on line " +
                               std::to_string(first->second) + ")");
            continue;
        }
        // Noted before the value is tried: a second line for the same name is reported as a repeat
        // even when the first value was refused.
        seen.emplace(name, number);
        const std::string value(trimmed(line.substr(equals + 1)));
        if (const std::string wrong = set_option(options, name, value); !wrong.empty()) {
            problems.push_back(where + name + " " + wrong);
        }
    }
    return problems;
}

std::vector<std::string> read_settings_file(const std::filesystem::path& file,
                                            ServerOptions& options) {
    std::error_code error;
    // Checked first because opening a folder as a stream can succeed on some systems and fail only
    // at the read. An error here is passed over: a missing file is no folder, and the open below
    // reports it.
    if (std::filesystem::is_directory(file, error)) {
        return {"cannot read " + file.string() + ": a folder, not a file"};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {"cannot read " + file.string() + ": " +
                std::error_code(errno, std::generic_category()).message()};
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return {"cannot read " + file.string() + ": a read error"};
    }
    return read_settings(text, file.string(), options);
}

} // namespace tessarin::server
