/*
 * Puts the current build into a fresh temporary folder for each test and takes it away again, so a
 * test may delete or change installed files freely. SetUp branches on the test parameter and fills
 * root_ and prefix_; bin_dir() and the header's path accessors build on these, so they mean
 * nothing before it has run. The suite is instantiated here for both sources, so a TEST_P on this
 * fixture runs twice, with source_name giving each run its suffix.
 */
#include "tests/install/installation.h"

#include "tests/e2e/harness.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessarin::install_test {

void Installed::SetUp() {
    // mkdtemp writes the final name over the X's in place, so it needs a mutable string. root_ is
    // set only once that succeeded.
    std::string pattern = (fs::temp_directory_path() / "tessarin-install-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot create a temporary folder";
    root_ = pattern;
    std::string log;
    if (GetParam() == Source::cmake_install) {
        prefix_ = root_ / "Tessarin prefix";
        const int status = e2e::run(
            {TESSARIN_CMAKE_COMMAND, "--install", TESSARIN_BUILD_DIR, "--prefix", prefix_.string()},
            {}, &log);
        ASSERT_EQ(status, 0) << "cmake --install failed:\n" << log;
        return;
    }
    const fs::path unpacked = root_ / "Tessarin package";
    prefix_ = unpacked / "usr";
    ASSERT_TRUE(fs::is_regular_file(TESSARIN_DEBIAN_PACKAGE))
        << TESSARIN_DEBIAN_PACKAGE << " is missing: ctest makes it first (test package_deb)";
    const int status =
        e2e::run({"dpkg-deb", "--extract", TESSARIN_DEBIAN_PACKAGE, unpacked.string()}, {}, &log);
    ASSERT_EQ(status, 0) << "dpkg-deb --extract failed:\n" << log;
}

fs::path Installed::bin_dir() const {
    return prefix_ / (GetParam() == Source::debian_package ? "games" : "bin");
}

std::string source_name(const ::testing::TestParamInfo<Source>& info) {
    return info.param == Source::debian_package ? "DebianPackage" : "CmakeInstall";
}

// GoogleTest finds this by argument type and uses it when it prints a parameter.
void PrintTo(Source source, std::ostream* out) {
    *out << (source == Source::debian_package ? "the Debian package" : "cmake --install");
}

void Installed::TearDown() {
    // Still empty when SetUp failed to make the folder, since TearDown runs even then.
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
        // "Name=A" followed by "Name=B" leaves "(repeated)", so a comparison with either value
        // fails.
        keys[key] = repeated ? "(repeated)" : line.substr(eq + 1);
    }
    return keys;
}

INSTANTIATE_TEST_SUITE_P(Both, Installed,
                         ::testing::Values(Source::cmake_install, Source::debian_package),
                         source_name);

} // namespace tessarin::install_test
