#include "tests/install/installation.h"

#include "tests/e2e/harness.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessarin::install_test {

void Installed::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "tessarin-install-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot create a temporary folder";
    root_ = pattern;
    prefix_ = root_ / "Tessarin prefix";
    std::string log;
    const int status = e2e::run(
        {TESSARIN_CMAKE_COMMAND, "--install", TESSARIN_BUILD_DIR, "--prefix", prefix_.string()}, {},
        &log);
    ASSERT_EQ(status, 0) << "cmake --install failed:\n" << log;
}

void Installed::TearDown() {
    if (!root_.empty()) {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> desktop_entry_keys(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool in_group = false;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            in_group = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (!in_group || eq == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const bool repeated = keys.contains(key);
        keys[key] = repeated ? "(repeated)" : line.substr(eq + 1);
    }
    return keys;
}

} // namespace tessarin::install_test
