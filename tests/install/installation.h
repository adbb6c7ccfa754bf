// The current build installed for each test, removed afterwards: by `cmake --install` into a
// fresh temporary prefix, or as the Debian package the build makes (cpack -G DEB) unpacked
// into a fresh temporary folder.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>

namespace tessarin::install_test {

namespace fs = std::filesystem;

enum class Source { cmake_install, debian_package };
void PrintTo(Source source, std::ostream* out);

class Installed : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The temporary folder, holding the prefix and anything else a test needs.
    const fs::path& root() const { return root_; }
    // The prefix, inside a folder with a space in its name inside root().
    const fs::path& prefix() const { return prefix_; }
    // Where the program lies: <prefix>/bin, or /usr/games in the Debian package.
    fs::path bin_dir() const;
    fs::path data_dir() const { return prefix_ / "share" / "tessarin"; }

private:
    fs::path root_;
    fs::path prefix_;
};

// "CmakeInstall" or "DebianPackage", for the tests' names.
std::string source_name(const ::testing::TestParamInfo<Source>& info);

std::string read_file(const fs::path& file);

// The keys of a desktop entry's [Desktop Entry] group; a key given twice maps to "(repeated)".
std::map<std::string, std::string> desktop_entry_keys(const std::string& text);

} // namespace tessarin::install_test
